/*
 * Reads and writes the auth API's session object and answers expiry questions about it. fromJson
 * requires a non-empty access token, refresh token and user id, then fixes one absolute expiry
 * from expires_at, or from now plus expires_in. toJson always writes expires_at, so a stored
 * session reads back the same whenever it is read.
 */
#include "BackendSession.h"

#include <cmath>

namespace {

// A missing key, a number and an empty string all give nothing, so an empty token counts as
// absent.
std::optional<QString> nonEmptyText(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

}

std::optional<BackendSession> BackendSession::fromJson(const QJsonObject &json, const QDateTime &now)
{
    const auto accessToken = nonEmptyText(json.value(QStringLiteral("access_token")));
    const auto refreshToken = nonEmptyText(json.value(QStringLiteral("refresh_token")));
    const QJsonObject user = json.value(QStringLiteral("user")).toObject();
    const auto userId = nonEmptyText(user.value(QStringLiteral("id")));
    if (!accessToken || !refreshToken || !userId)
        return std::nullopt;

    BackendSession session;
    session.accessToken = *accessToken;
    session.refreshToken = *refreshToken;
    session.userId = *userId;
    session.tokenType = json.value(QStringLiteral("token_type")).toString();
    session.email = nonEmptyText(user.value(QStringLiteral("email")));

    const QJsonValue expiresAt = json.value(QStringLiteral("expires_at"));
    const QJsonValue expiresIn = json.value(QStringLiteral("expires_in"));
    // expires_at wins when both are present; expires_in 3600 read at 1,000 s since 1970 gives
    // 4,600.
    if (expiresAt.isDouble())
        session.expiresAt = expiresAt.toDouble();
    else if (expiresIn.isDouble())
        session.expiresAt = double(now.toSecsSinceEpoch()) + expiresIn.toDouble();
    else
        return std::nullopt;
    // Rejects NaN, infinities and magnitudes past 2^53, which an out-of-range expires_in could
    // also produce.
    if (!isUsableExpiry(session.expiresAt))
        return std::nullopt;
    return session;
}

bool BackendSession::isUsableExpiry(double seconds)
{
    constexpr double largestExactWhole = 9007199254740992.0; // 2^53
    return std::isfinite(seconds) && std::abs(seconds) <= largestExactWhole;
}

QJsonObject BackendSession::toJson() const
{
    QJsonObject user{{QStringLiteral("id"), userId}};
    if (email)
        user.insert(QStringLiteral("email"), *email);
    return QJsonObject{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("token_type"), tokenType},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("user"), user},
    };
}

bool BackendSession::expiresWithin(const QDateTime &now, qint64 marginSeconds) const
{
    // Compares in fractional seconds from the millisecond clock: with expiresAt 1000 and now 970.5
    // s, the 29.5 s left is within a margin of 30.
    return expiresAt - double(now.toMSecsSinceEpoch()) / 1000.0 <= double(marginSeconds);
}
