#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A 2xx answer whose JSON lacks what the call needs (not JSON, a required key missing or of
// the wrong type).
class DecodingError : public std::exception
{
public:
    explicit DecodingError(const QString &problem)
        : m_description(QStringLiteral("The server's answer could not be read: ") + problem), m_what(m_description.toUtf8())
    {
    }

    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};
