#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The web site refused to attach guest purchases: error domain "zn.auth", code the HTTP status
// (-1 when the answer had none).
class ClaimPurchasesError : public std::exception
{
public:
    ClaimPurchasesError(int status, const QString &body)
        : m_code(status),
          m_description(QStringLiteral("Couldn't attach previous purchases (HTTP %1). ").arg(status) + body),
          m_what(m_description.toUtf8())
    {
    }

    static inline const QString domain = QStringLiteral("zn.auth");

    int code() const { return m_code; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    QString m_description;
    QByteArray m_what;
};
