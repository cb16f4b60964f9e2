#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An auth failure that is not an HTTP answer: no session held, a sign-in link that carries an
// error or no usable session, or a stored session that could not be removed. `code` is the link's error_code when it gave one.
class AuthError : public std::exception
{
public:
    enum class Reason { sessionMissing, linkRefused, invalidLink, codeVerifierMissing, sessionNotRemoved };

    AuthError(Reason reason, const QString &message, const QString &code = {})
        : m_reason(reason), m_message(message), m_code(code), m_what(message.toUtf8())
    {
    }

    static AuthError sessionMissing() { return AuthError(Reason::sessionMissing, QStringLiteral("Auth session missing.")); }

    Reason reason() const { return m_reason; }
    QString message() const { return m_message; }
    QString code() const { return m_code; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Reason m_reason;
    QString m_message;
    QString m_code;
    QByteArray m_what;
};
