#pragma once

#include "SessionStorage.h"

// One file per key in `folder`, readable only by the user (0600) and replaced atomically, for
// desktops where no Secret Service answers.
class FileSessionStorage final : public SessionStorage
{
public:
    explicit FileSessionStorage(QString folder);

    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<> write(QString key, QByteArray value) override;
    QCoro::Task<bool> remove(QString key) override;
    QString description() const override;

    // The same operations without a coroutine frame, for the Secret Service storage's fallback.
    std::optional<QByteArray> readNow(const QString &key) const;
    bool writeNow(const QString &key, const QByteArray &value) const;
    bool removeNow(const QString &key) const;
    QString pathFor(const QString &key) const;

private:
    void removeLeftovers() const;

    QString m_folder;
};
