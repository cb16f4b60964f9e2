#pragma once

#include "ZarnovaError.h"

#include <QString>

// A data or auth API answer outside 2xx, or a 2xx answer that could not be read: the HTTP
// status, the server's error code ("PGRST303", "otp_expired"; empty when it gave none) and its
// message.
class BackendError : public ZarnovaError
{
public:
    BackendError(int status, const QString &code, const QString &message)
        : ZarnovaError(Kind::server, describe(status, code, message)), m_status(status), m_code(code), m_message(message)
    {
    }
    int status() const { return m_status; }
    QString code() const { return m_code; }
    QString message() const { return m_message; }

private:
    // "<message> (HTTP <status>, <code>)", the code left out when empty.
    static QString describe(int status, const QString &code, const QString &message)
    {
        QString text = message.isEmpty() ? QStringLiteral("backend request failed") : message;
        text += QStringLiteral(" (HTTP %1").arg(status);
        if (!code.isEmpty())
            text += QStringLiteral(", ") + code;
        return text + QLatin1Char(')');
    }

    int m_status;
    QString m_code;
    QString m_message;
};
