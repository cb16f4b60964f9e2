#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A folder that could not be made or a file that could not be written or moved, with the
// system's own wording.
class FileSystemError : public std::exception
{
public:
    explicit FileSystemError(const QString &description) : m_description(description), m_what(description.toUtf8()) {}

    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};
