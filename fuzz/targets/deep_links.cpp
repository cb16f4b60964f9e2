// Any text delivered as a link to the app: the handler takes it without throwing, acts only on
// its own scheme, and reports a failed sign-in with its one alert text.
#include "CannedAccount.h"
#include "CheckoutService.h"
#include "DeepLinkHandler.h"
#include "FuzzSupport.h"
#include "NotificationCenter.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString link = QString::fromUtf8(fuzzBytes(data, size));
    FakeClock clock;
    const QByteArray session = cannedSessionBody(clock.now());
    CannedAccount account([&](const QByteArray &verb, const QUrl &url) {
        // The user lookup and the token exchange return a valid user and session, and every other
        // call gets an empty object, so no request made for a link fails on transport.
        if (verb == "GET" && url.path().endsWith(QLatin1String("/user")))
            return CannedAnswer{200, "{\"id\":\"00000000-0000-4000-8000-000000000001\",\"email\":\"a@b.c\"}"};
        if (url.path().endsWith(QLatin1String("/token")))
            return CannedAnswer{200, session};
        return CannedAnswer{200, "{}"};
    });
    // Stores a code verifier under the key the code flow reads, so a link carrying a code can go
    // on to the exchange.
    account.storage.values.insert(account.client->storageKey() + QStringLiteral("-code-verifier"), "verifier");
    NotificationCenter notifications;
    CheckoutService checkout(*account.web, notifications);
    int syncs = 0;
    {
        // Counts sync calls, which a link outside the app's scheme must leave at zero.
        DeepLinkHandler handler(*account.auth, checkout, [&]() -> QCoro::Task<> {
            ++syncs;
            co_return;
        }, notifications);
        // The count before handling, so only the requests this link causes are measured.
        const int before = account.network.requests;
        handler.handle(link);
        // Runs any queued work from handling before the checks.
        QCoreApplication::sendPostedEvents();
        // The prefix test is case sensitive, so any other spelling of the scheme must cause no
        // request, error or sync.
        if (!link.startsWith(QLatin1String("zarnova:")))
            FUZZ_CHECK(account.network.requests == before && !handler.lastError() && syncs == 0);
        FUZZ_CHECK(!handler.lastError() || *handler.lastError() == DeepLinkHandler::signInLinkFailed);
    }
    return 0;
}
