#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed call of the store's web API: the HTTP status (-1 when the answer carried none, 401
// when a signed-in call was made signed out) and the answer's body, or one of the fixed texts.
class APIError : public std::exception
{
public:
    APIError(int status, const QString &body) : m_status(status), m_body(body), m_what(description().toUtf8()) {}

    static inline const QString notSignedIn = QStringLiteral("not signed in");
    static inline const QString noURLInResponse = QStringLiteral("no url in response");
    static inline const QString downloadFailed = QStringLiteral("download failed");

    int status() const { return m_status; }
    QString body() const { return m_body; }
    QString description() const { return QStringLiteral("APIError(status: %1, body: %2)").arg(m_status).arg(m_body); }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_status;
    QString m_body;
    QByteArray m_what;
};
