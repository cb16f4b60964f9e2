// Links the sign-in mail leads back to the app with: tokens in the fragment or query, a code
// to exchange, or the server's error. The server answers well; the link is the input.
#include "AuthError.h"
#include "BackendError.h"
#include "CannedAccount.h"
#include "FuzzSupport.h"
#include "TransportError.h"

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
    // The implicit flow reads tokens in a link; the code flow, the app's own, refuses them.
    for (const AuthFlow flow : {AuthFlow::implicit, AuthFlow::pkce}) {
        CannedAccount account(
            [&](const QByteArray &verb, const QUrl &url) {
                if (verb == "GET" && url.path().endsWith(QLatin1String("/user")))
                    return CannedAnswer{200, "{\"id\":\"00000000-0000-4000-8000-000000000001\",\"email\":\"a@b.c\"}"};
                return CannedAnswer{200, session};
            },
            {}, flow);
        const QString key = account.client->storageKey();
        account.storage.values.insert(key + QStringLiteral("-code-verifier"), "verifier");

        try {
            const BackendSession signedIn = settle(account.client->sessionFromLink(QUrl(link)));
            FUZZ_CHECK(!signedIn.accessToken.isEmpty() && !signedIn.refreshToken.isEmpty());
            FUZZ_CHECK(account.storage.values.contains(key));
            // The code flow signs in only with a code, exchanged with the verifier it then removes.
            FUZZ_CHECK(flow == AuthFlow::implicit || !account.storage.values.contains(key + QStringLiteral("-code-verifier")));
        } catch (const AuthError &error) {
            FUZZ_CHECK(!account.storage.values.contains(key));
        } catch (const BackendError &) {
            FUZZ_CHECK(!account.storage.values.contains(key));
        }
    }
    return 0;
}
