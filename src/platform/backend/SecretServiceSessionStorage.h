#pragma once

#include "FileSessionStorage.h"

#include <memory>

// The desktop's Secret Service through QtKeychain. When the service fails to answer, values go
// to the 0600 file storage instead for the rest of the run; a value found only in the file (from
// a run without the service) is moved into the service on first read.
class SecretServiceSessionStorage final : public SessionStorage
{
public:
    SecretServiceSessionStorage(QString service, FileSessionStorage fallback);

    // The Secret Service storage when the session bus has a Secret Service (running or
    // activatable), the file storage in `folder` otherwise.
    static std::unique_ptr<SessionStorage> forDesktop(const QString &service, const QString &folder);
    static bool secretServiceAnswers();

    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<> write(QString key, QByteArray value) override;
    QCoro::Task<bool> remove(QString key) override;
    QString description() const override;

private:
    QString m_service;
    FileSessionStorage m_fallback;
    bool m_usingFallback = false;
};
