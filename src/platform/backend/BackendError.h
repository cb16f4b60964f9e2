#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A data or auth API answer outside 2xx, or a 2xx answer that could not be read: the HTTP
// status, the server's error code ("PGRST303", "otp_expired"; empty when it gave none) and its
// message.
class BackendError : public std::exception
{
public:
    BackendError(int status, const QString &code, const QString &message)
        : m_status(status), m_code(code), m_message(message), m_what(description().toUtf8())
    {
    }

    int status() const { return m_status; }
    QString code() const { return m_code; }
    QString message() const { return m_message; }
    // "<message> (HTTP <status>, <code>)", the code left out when empty.
    QString description() const
    {
        QString text = m_message.isEmpty() ? QStringLiteral("backend request failed") : m_message;
        text += QStringLiteral(" (HTTP %1").arg(m_status);
        if (!m_code.isEmpty())
            text += QStringLiteral(", ") + m_code;
        return text + QLatin1Char(')');
    }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_status;
    QString m_code;
    QString m_message;
    QByteArray m_what;
};
