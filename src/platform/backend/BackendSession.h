#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// A signed-in user's session with the backend's auth API: what the client stores between runs
// and what the rest of the program reads.
struct BackendSession {
    QString accessToken;
    QString tokenType;
    QString refreshToken;
    double expiresAt = 0; // seconds since 1970
    QString userId;
    std::optional<QString> email;

    // Reads the auth API's session object (the stored form is the same). `expires_at` falls back
    // to now + `expires_in`; none when a token, the user id or any expiry is missing, of the
    // wrong type or no usable expiry.
    static std::optional<BackendSession> fromJson(const QJsonObject &json, const QDateTime &now);
    QJsonObject toJson() const;

    // Whether `seconds` (since 1970, or from now) can be an expiry: a finite number small enough
    // for every reader to hold exactly as whole seconds (a double's integer range).
    static bool isUsableExpiry(double seconds);

    // True when the access token has expired or will within `margin` seconds of `now`.
    bool expiresWithin(const QDateTime &now, qint64 marginSeconds) const;

    bool operator==(const BackendSession &) const = default;
};

Q_DECLARE_METATYPE(BackendSession)
Q_DECLARE_METATYPE(std::optional<BackendSession>)
