#pragma once

#include "ZarnovaError.h"

#include <QString>

// A failed call of the store's web API: the HTTP status (-1 when the answer carried none, 401
// when a signed-in call was made signed out) and the answer's body, or one of the fixed texts.
class APIError : public ZarnovaError
{
public:
    // An answer of the web API outside 2xx, or -1 when the answer was no HTTP answer.
    APIError(int status, const QString &body)
        : ZarnovaError(status == 401 && body == notSignedIn ? Kind::notSignedIn : Kind::server, describe(status, body))
        , m_status(status)
        , m_body(body)
    {
    }
    // A call refused on our side before or after the exchange; it carries no HTTP status.
    APIError(Kind kind, const QString &body) : ZarnovaError(kind, describe(noStatus, body)), m_status(noStatus), m_body(body) {}
    static constexpr int noStatus = -1;
    static inline const QString notSignedIn = QStringLiteral("not signed in");
    static inline const QString noURLInResponse = QStringLiteral("no url in response");
    static inline const QString downloadFailed = QStringLiteral("download failed");
    int status() const { return m_status; }
    QString body() const { return m_body; }

private:
    static QString describe(int status, const QString &body)
    {
        return QStringLiteral("APIError(status: %1, body: %2)").arg(status).arg(body);
    }

    int m_status;
    QString m_body;
};
