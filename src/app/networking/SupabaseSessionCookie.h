#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The whole backend session as the auth cookie the store's web site reads: its server-side
// client takes "sb-<ref>-auth-token" (or its numbered chunks), "base64-" + base64url JSON.
namespace SupabaseSessionCookie {

// Longest cookie value before it is split into numbered chunks.
inline constexpr qsizetype chunkSize = 3180;

// The complete "Cookie" header value. `expiresAt` in whole seconds since 1970; `userId` already
// lower case; `now` counts `expires_in`.
QString header(const QString &accessToken, const QString &refreshToken, qint64 expiresAt, const QString &tokenType,
               const QString &userId, const std::optional<QString> &email,
               const QDateTime &now = QDateTime::currentDateTimeUtc());

// (name, value) when the value fits one cookie, else (name.0, piece 0), (name.1, piece 1), …
QList<std::pair<QString, QString>> chunk(const QString &name, const QString &value);

}
