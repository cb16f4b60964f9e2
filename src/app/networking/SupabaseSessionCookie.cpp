/*
 * Serializes the session into the JSON object the web site expects, encodes it as base64url
 * without padding, and prefixes "base64-". The result goes through chunk() to become one or more
 * name=value cookies, joined with "; ".
 */
#include "SupabaseSessionCookie.h"

#include "AppConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace SupabaseSessionCookie {

QString header(const QString &accessToken, const QString &refreshToken, qint64 expiresAt, const QString &tokenType,
               const QString &userId, const std::optional<QString> &email, const QDateTime &now)
{
    // The seconds left at `now`, clamped at 0: with expiresAt 1000, a `now` of 1500 gives 0 and a
    // `now` of 400 gives 600.
    const qint64 remaining = expiresAt - now.toSecsSinceEpoch();
    const QJsonObject session{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("token_type"), tokenType.isEmpty() ? QStringLiteral("bearer") : tokenType},
        {QStringLiteral("expires_in"), remaining < 1 ? 0 : remaining},
        {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), userId},
                                             {QStringLiteral("email"), email.value_or(QString())},
                                             {QStringLiteral("aud"), QStringLiteral("authenticated")},
                                             {QStringLiteral("role"), QStringLiteral("authenticated")}}},
    };
    const QByteArray encoded = QJsonDocument(session).toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The cookie name depends on the configured project ref.
    const QString name = QStringLiteral("sb-") + AppConfig::Supabase::projectRef() + QStringLiteral("-auth-token");

    QStringList cookies;
    for (const auto &[cookieName, value] : chunk(name, QStringLiteral("base64-") + QString::fromLatin1(encoded)))
        cookies << cookieName + u'=' + value;
    return cookies.join(QStringLiteral("; "));
}

QList<std::pair<QString, QString>> chunk(const QString &name, const QString &value)
{
    // Values of up to 3180 characters stay one cookie under the bare name. A 7000-character value
    // becomes name.0 and name.1 of 3180 characters each, then name.2 of 640.
    if (value.size() <= chunkSize)
        return {{name, value}};
    QList<std::pair<QString, QString>> pieces;
    for (qsizetype start = 0, index = 0; start < value.size(); start += chunkSize, ++index)
        pieces.append({name + u'.' + QString::number(index), value.mid(start, chunkSize)});
    return pieces;
}

}
