#pragma once

#include "ZarnovaError.h"

#include <QString>

// An auth failure that is not an HTTP answer: no session held, a sign-in link that carries an
// error or no usable session, or a stored session that could not be removed. `code` is the link's error_code when it gave one.
class AuthError : public ZarnovaError
{
public:
    enum class Reason { sessionMissing, linkRefused, invalidLink, codeVerifierMissing, sessionNotRemoved };
    AuthError(Reason reason, const QString &message, const QString &code = {})
        : ZarnovaError(Kind::auth, message), m_reason(reason), m_code(code)
    {
    }
    static AuthError sessionMissing() { return AuthError(Reason::sessionMissing, QStringLiteral("Auth session missing.")); }
    Reason reason() const { return m_reason; }
    QString message() const { return description(); }
    QString code() const { return m_code; }

private:
    Reason m_reason;
    QString m_code;
};
