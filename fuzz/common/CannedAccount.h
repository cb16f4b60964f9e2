#pragma once

#include "AuthClient.h"
#include "AuthService.h"
#include "CannedNetwork.h"
#include "FakeClock.h"
#include "MemorySessionStorage.h"
#include "WebAPIClient.h"

#include <memory>

// The app's account half as the composition root builds it, over a network whose answers the
// fuzz target sets for each input.
struct CannedAccount {
    static inline const BackendEndpoint endpoint{QUrl(QStringLiteral("https://fuzz.invalid")), QStringLiteral("key"),
                                                 QStringLiteral("fuzz")};

    // The stored session's key, as the auth client names it.
    static inline const QString sessionKey = QStringLiteral("sb-fuzz-auth-token");

    // `stored` is in the session storage before the clients start, as after a relaunch.
    explicit CannedAccount(CannedNetwork::Answerer answer, QHash<QString, QByteArray> stored = {},
                           AuthFlow flow = AuthFlow::pkce)
        : network(std::move(answer))
    {
        storage.values = std::move(stored);
        client = std::make_unique<AuthClient>(endpoint, network, storage, clock, AuthClientOptions{.flow = flow});
        auth = std::make_unique<AuthService>(*client, network, clock);
        web = std::make_unique<WebAPIClient>(*auth, network, WebAPIClient::defaultTimeouts, clock);
    }

    ~CannedAccount()
    {
        web.reset();
        auth.reset();
        client.reset();
    }

    CannedNetwork network;
    MemorySessionStorage storage;
    FakeClock clock;
    std::unique_ptr<AuthClient> client;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<WebAPIClient> web;
};

// A session as the auth API answers it, with tokens that expire an hour after `now`.
inline QByteArray cannedSessionBody(const QDateTime &now)
{
    return QByteArray("{\"access_token\":\"at\",\"token_type\":\"bearer\",\"refresh_token\":\"rt\",\"expires_at\":")
        + QByteArray::number(now.toSecsSinceEpoch() + 3600)
        + ",\"user\":{\"id\":\"00000000-0000-4000-8000-000000000001\",\"email\":\"fuzz@example.com\"}}";
}
