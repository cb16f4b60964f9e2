// The auth API's answers to each call (send the code, verify it, exchange a link's code,
// refresh, sign out). The first byte picks the status, the second the call; the rest is the
// body. Each call ends in a usable session or one of the client's typed errors.
#include "AuthError.h"
#include "BackendError.h"
#include "CannedAccount.h"
#include "FuzzSupport.h"
#include "TransportError.h"

#include <QJsonDocument>

namespace {

const int statuses[] = {200, 201, 204, 400, 401, 403, 404, 422, 429, 500};

void checkSession(const BackendSession &session)
{
    FUZZ_CHECK(!session.accessToken.isEmpty() && !session.refreshToken.isEmpty() && !session.userId.isEmpty());
}

// A stored session that expired a minute before `now`.
QByteArray storedSession(const QDateTime &now)
{
    BackendSession session{.accessToken = QStringLiteral("old-at"), .tokenType = QStringLiteral("bearer"),
                           .refreshToken = QStringLiteral("old-rt"), .expiresAt = double(now.toSecsSinceEpoch() - 60),
                           .userId = QStringLiteral("u1")};
    return QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact);
}

}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const CannedAnswer answer{statuses[data[0] % std::size(statuses)], fuzzBytes(data + 2, size - 2)};
    const int call = data[1] % 5;
    const QString key = CannedAccount::sessionKey;
    // Refreshing needs an expired session stored, signing out a live one.
    const QDateTime now = FakeClock().now();
    QHash<QString, QByteArray> stored;
    if (call == 3)
        stored.insert(key, storedSession(now));
    else if (call == 4)
        stored.insert(key, storedSession(now.addSecs(7200)));
    CannedAccount account([&](const QByteArray &, const QUrl &) { return answer; }, stored);
    AuthClient &client = *account.client;
    FUZZ_CHECK(client.storageKey() == key);

    try {
        switch (call) {
        case 0:
            settle(client.signInWithOTP(QStringLiteral("fuzz@example.com")));
            break;
        case 1:
            checkSession(settle(client.verifyOTP(QStringLiteral("fuzz@example.com"), QStringLiteral("123456"),
                                                 EmailOTPType::email)));
            FUZZ_CHECK(account.storage.values.contains(key));
            break;
        case 2:
            account.storage.values.insert(key + QStringLiteral("-code-verifier"), "verifier");
            checkSession(settle(client.sessionFromLink(QUrl(QStringLiteral("zarnova://auth/callback?code=abc")))));
            break;
        case 3:
            checkSession(settle(client.currentSession()));
            break;
        case 4:
            settle(client.signOut());
            // Signed out locally whatever the server said.
            FUZZ_CHECK(!account.storage.values.contains(key));
            break;
        }
    } catch (const BackendError &) {
    } catch (const TransportError &) {
    } catch (const AuthError &) {
    }
    return 0;
}
