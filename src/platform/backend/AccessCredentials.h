#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// What the data API client asks of the auth client: the bearer token to send.
class AccessCredentials
{
public:
    virtual ~AccessCredentials() = default;

    // The current session's access token, refreshed first when it has expired; none when
    // signed out (the publishable key is sent instead). Never throws.
    virtual QCoro::Task<std::optional<QString>> currentAccessToken() = 0;
    // Called once after the server rejected `rejectedToken` as expired: refreshes unless a newer
    // token is already held, and gives the token to retry with; none when signed out by now.
    virtual QCoro::Task<std::optional<QString>> refreshedAccessToken(const QString &rejectedToken) = 0;
};
