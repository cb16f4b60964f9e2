/*
 * Drives an AuthClient against the local store through sign-in by mailed code or link, token
 * refresh, automatic refresh and sign-out, checking the authStateChanged events it emits, the
 * session file it keeps and the errors it throws. init() gives each test a fresh AccountFixture
 * whose access tokens live 200 seconds, so moving both clocks 201 s forces a refresh. Faults
 * posted to the store make a chosen endpoint drop, truncate or answer with a set status, and the
 * store's request counts show how many calls reached it. A restart is modelled as a new client
 * over the same session folder.
 */
#include "AccountFixture.h"
#include "AuthError.h"
#include "BackendError.h"
#include "TransportError.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {
const QString email = QStringLiteral("reader@example.com");
}

class AuthClientTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<AccountFixture> m_fixture;

    // Signs in the way a user with the mailed code would: asks for a code, reads it from the
    // store's outbox as the newest mail to that address, then verifies it, returning the session
    // the client stored.
    BackendSession signIn(AuthClient &client, const QString &address = email)
    {
        await(client.signInWithOTP(address));
        const QString code = m_fixture->lastMail(address).value("code").toString();
        return await(client.verifyOTP(address, code, EmailOTPType::email));
    }

    // Path of the stored session under the key the client uses for this project; tests check its
    // presence to tell whether the session was kept or dropped.
    QString sessionFile() const { return m_fixture->storage.pathFor(QStringLiteral("sb-zarnovalocalstoredev-auth-token")); }

private slots:
    // A new fixture per test resets the store, the session folder and the fake clock, so no
    // session or fault carries over; a 200 s token lifetime makes expiry reachable with small
    // clock moves.
    void init()
    {
        StoreOptions options;
        options.accessTokenLifetime = 200;
        m_fixture = std::make_unique<AccountFixture>(options);
    }
    void cleanup() { m_fixture.reset(); }

    void verifiedCodeSignsInAndSurvivesRestart()
    {
        auto client = m_fixture->newClient();
        // The spy is attached before sign-in so the single signedIn event, emitted before verify
        // returns, is caught.
        QSignalSpy changes(client.get(), &AuthClient::authStateChanged);
        const BackendSession session = signIn(*client);

        // Emitted before verify returned.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::signedIn);
        QCOMPARE(changes.at(0).at(1).value<std::optional<BackendSession>>(), session);
        QCOMPARE(session.email, email);
        QCOMPARE(session.tokenType, QStringLiteral("bearer"));
        struct stat status {};
        // The session file must exist and be readable and writable by its owner alone (mode 0600),
        // since it holds the refresh token.
        QCOMPARE(::stat(QFile::encodeName(sessionFile()).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u);

        // A second client over the same folder reads the session back from disk without any
        // network call needed for an unexpired token.
        auto restarted = m_fixture->newClient();
        QCOMPARE(await(restarted->currentSession()), session);
    }

    void wrongCodeIsTheServersError()
    {
        auto client = m_fixture->newClient();
        await(client->signInWithOTP(email));
        // A code the store never mailed is refused by the server; the client passes on the
        // server's status, code and message unchanged.
        const auto error = failureOf<BackendError>(client->verifyOTP(email, QStringLiteral("00000000"), EmailOTPType::email));
        QVERIFY(error);
        QCOMPARE(error->status(), 403);
        QCOMPARE(error->code(), QStringLiteral("otp_expired"));
        QCOMPARE(error->message(), QStringLiteral("Token has expired or is invalid"));
        // A failed verify stores nothing, so asking for the session afterwards is an AuthError for
        // having none.
        QVERIFY_THROWS_EXCEPTION(AuthError, await(client->currentSession()));
    }

    void badAddressIsRefused()
    {
        auto client = m_fixture->newClient();
        // The store validates the address before mailing anything and answers 400 with
        // validation_failed.
        const auto error = failureOf<BackendError>(client->signInWithOTP(QStringLiteral("not-an-address")));
        QVERIFY(error);
        QCOMPARE(error->status(), 400);
        QCOMPARE(error->code(), QStringLiteral("validation_failed"));
    }

    void expiredTokenIsRefreshedFirst()
    {
        auto client = m_fixture->newClient();
        const BackendSession first = signIn(*client);
        QSignalSpy changes(client.get(), &AuthClient::authStateChanged);
        // 201 s is one second past the 200 s lifetime, so the held access token has expired on
        // both clocks.
        m_fixture->advance(201);

        const BackendSession refreshed = await(client->currentSession());
        QVERIFY(refreshed.accessToken != first.accessToken);
        QVERIFY(refreshed.refreshToken != first.refreshToken);
        // Exactly one event: the refresh replaces both tokens and reports tokenRefreshed, with no
        // sign-out or sign-in in between.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::tokenRefreshed);
        // Stored: a restart holds the rotated token.
        QCOMPARE(await(m_fixture->newClient()->currentSession()).refreshToken, refreshed.refreshToken);
    }

    void concurrentRefreshesShareOneRequest()
    {
        auto client = m_fixture->newClient();
        const BackendSession first = signIn(*client);
        m_fixture->advance(201);
        // Both calls start before either is awaited; the second joins the refresh the first began,
        // so the store sees a single token request and both get the same new token.
        auto a = client->refreshedAccessToken(first.accessToken);
        auto b = client->refreshedAccessToken(first.accessToken);
        const auto tokenA = await(std::move(a));
        const auto tokenB = await(std::move(b));
        QVERIFY(tokenA && *tokenA != first.accessToken);
        QCOMPARE(tokenB, tokenA);
        QCOMPARE(m_fixture->requestCount(QStringLiteral("/auth/v1/token")), 1);
    }

    void revokedSessionComesBackSignedOut()
    {
        const BackendSession session = signIn(*m_fixture->newClient());
        // The global logout made directly at the store revokes the refresh token behind the
        // client's back; 204 confirms it took effect.
        QCOMPARE(m_fixture->store.backend("POST", QStringLiteral("/auth/v1/logout?scope=global"), {}, session.accessToken).status, 204);
        m_fixture->advance(201);

        auto restarted = m_fixture->newClient();
        QSignalSpy changes(restarted.get(), &AuthClient::authStateChanged);
        // The restarted client must refresh the expired token, the store refuses the revoked
        // refresh token, and the client throws that BackendError, emits signedOut and deletes the
        // file, so the next call finds no session at all.
        QVERIFY_THROWS_EXCEPTION(BackendError, await(restarted->currentSession()));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::signedOut);
        QVERIFY(!QFileInfo::exists(sessionFile()));
        QVERIFY_THROWS_EXCEPTION(AuthError, await(restarted->currentSession()));
    }

    void networkFailureKeepsTheSession()
    {
        auto client = m_fixture->newClient();
        const BackendSession session = signIn(*client);
        m_fixture->advance(201);
        // Qt itself sends once more when a kept-alive connection closes unanswered: enough drops
        // for every try.
        m_fixture->addFault({{"prefix", "/auth/v1/token"}, {"kind", "drop"}, {"count", 10}});
        // With every refresh request dropped the client throws a TransportError but keeps the
        // session file, since a network failure says nothing about the session's validity.
        QVERIFY_THROWS_EXCEPTION(TransportError, await(client->currentSession()));
        QVERIFY(QFileInfo::exists(sessionFile()));
        // The held token still goes out: the server's refusal says more than an anonymous answer.
        QCOMPARE(await(client->currentAccessToken()), std::optional(session.accessToken));
        m_fixture->store.send("DELETE", QStringLiteral("/__dev/faults"));
        // Once the faults are cleared the same client refreshes normally and gets a new access
        // token.
        QVERIFY(await(client->currentSession()).accessToken != session.accessToken);
    }

    void autoRefreshRunsOnTheTick()
    {
        auto client = m_fixture->newClient();
        const BackendSession session = signIn(*client);
        QSignalSpy changes(client.get(), &AuthClient::authStateChanged);
        // Only the store's clock jumps here; the client's clock alone drives the ticks. At the 120
        // s tick the client finds 80 s left, which is under its refresh threshold, while 110 s
        // left was not.
        m_fixture->store.advanceClock(120);
        client->startAutoRefresh();
        // Ticks at 30, 60 and 90 s find 170, 140 and 110 s left: nothing to do.
        m_fixture->clock.advance(90s);
        QCOMPARE(m_fixture->requestCount(QStringLiteral("/auth/v1/token")), 0);
        m_fixture->clock.advance(30s);
        // QTRY waits because the refresh started by the tick finishes on the event loop.
        QTRY_COMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::tokenRefreshed);
        QVERIFY(changes.at(0).at(1).value<std::optional<BackendSession>>()->accessToken != session.accessToken);
        client->stopAutoRefresh();
    }

    void autoRefreshBacksOffOnPassingFaults()
    {
        auto client = m_fixture->newClient();
        signIn(*client);
        QSignalSpy changes(client.get(), &AuthClient::authStateChanged);
        // The first two token requests answer 503; with the client's clock at 120 s the first tick
        // at start refreshes at once and fails.
        m_fixture->addFault({{"prefix", "/auth/v1/token"}, {"status", 503}, {"count", 2}});
        m_fixture->clock.advance(120s);
        client->startAutoRefresh();
        QTRY_COMPARE(m_fixture->requestCount(QStringLiteral("/auth/v1/token")), 1);
        // The client waits on the fake clock before retrying: 199 ms is not enough and 200 ms is,
        // so the first backoff is 200 ms; the second wait of 400 ms then lets the third request
        // succeed.
        QTRY_COMPARE(m_fixture->clock.pendingSleeps(), 1);
        m_fixture->clock.advance(199ms);
        QCOMPARE(m_fixture->requestCount(QStringLiteral("/auth/v1/token")), 1);
        m_fixture->clock.advance(1ms);
        QTRY_COMPARE(m_fixture->requestCount(QStringLiteral("/auth/v1/token")), 2);
        QTRY_COMPARE(m_fixture->clock.pendingSleeps(), 1);
        m_fixture->clock.advance(400ms);
        QTRY_COMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::tokenRefreshed);
        client->stopAutoRefresh();
    }

    void autoRefreshRefusedForGoodSignsOut()
    {
        auto client = m_fixture->newClient();
        const BackendSession session = signIn(*client);
        // The refresh token is revoked at the store, so the refresh on the first tick is refused
        // outright.
        m_fixture->store.backend("POST", QStringLiteral("/auth/v1/logout?scope=global"), {}, session.accessToken);
        QSignalSpy changes(client.get(), &AuthClient::authStateChanged);
        m_fixture->clock.advance(120s);
        client->startAutoRefresh();
        QTRY_COMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::signedOut);
        QVERIFY(!changes.at(0).at(1).value<std::optional<BackendSession>>());
        QVERIFY(!QFileInfo::exists(sessionFile()));
        // A refusal, unlike a 503, is not retried: one token request, then signedOut with no
        // session and the file removed.
        QCOMPARE(m_fixture->requestCount(QStringLiteral("/auth/v1/token")), 1);
        client->stopAutoRefresh();
    }

    void globalSignOutEndsTheRefreshToken()
    {
        auto client = m_fixture->newClient();
        const BackendSession session = signIn(*client);
        QSignalSpy changes(client.get(), &AuthClient::authStateChanged);
        // A global sign-out ends the refresh token at the server, emits signedOut and removes the
        // local file.
        await(client->signOut(SignOutScope::global));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::signedOut);
        QVERIFY(!QFileInfo::exists(sessionFile()));
        // Replaying the old refresh token to the store directly now fails with 400, proving the
        // server side was ended too.
        const Answer refresh = m_fixture->store.backend("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                                        toJson({{"refresh_token", session.refreshToken}}));
        QCOMPARE(refresh.status, 400);
    }

    void signOutWithAnExpiredTokenStillEndsTheSession()
    {
        auto client = m_fixture->newClient();
        signIn(*client);
        // 300 s is well past the 200 s lifetime, so the access token sent with the sign-out would
        // be refused unless refreshed first.
        m_fixture->advance(300);
        QSignalSpy changes(client.get(), &AuthClient::authStateChanged);
        await(client->signOut(SignOutScope::global));
        // Refreshed first, so the server accepted the sign-out of the newest refresh token.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::tokenRefreshed);
        QCOMPARE(changes.at(1).at(0).value<AuthChangeEvent>(), AuthChangeEvent::signedOut);
        const QString newest = changes.at(0).at(1).value<std::optional<BackendSession>>()->refreshToken;
        // The token that came out of that refresh is the one the sign-out ended, so replaying it
        // fails with 400.
        QCOMPARE(m_fixture->store.backend("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                          toJson({{"refresh_token", newest}}))
                     .status,
                 400);
    }

    void signOutServerFailureLeavesTheClientSignedOut()
    {
        auto client = m_fixture->newClient();
        signIn(*client);
        // The logout endpoint answers 500 with a msg body; the client reports that status and
        // message.
        m_fixture->addFault({{"prefix", "/auth/v1/logout"}, {"status", 500}, {"body", QJsonObject{{"msg", "down"}}}});
        const auto error = failureOf<BackendError>(client->signOut(SignOutScope::global));
        QVERIFY(error);
        QCOMPARE(error->status(), 500);
        QCOMPARE(error->message(), QStringLiteral("down"));
        // Even though the server call failed, the client has already dropped its session and
        // deleted the file.
        QVERIFY_THROWS_EXCEPTION(AuthError, await(client->currentSession()));
        QVERIFY(!QFileInfo::exists(sessionFile()));
    }

    // Both flows must turn the mailed link into a session: the implicit flow reads tokens from the
    // link, the pkce flow exchanges a code with its stored verifier.
    void signInLinksSignIn_data()
    {
        QTest::addColumn<AuthFlow>("flow");
        QTest::newRow("implicit") << AuthFlow::implicit;
        QTest::newRow("pkce") << AuthFlow::pkce;
    }
    void signInLinksSignIn()
    {
        QFETCH(AuthFlow, flow);
        auto client = m_fixture->newClient(flow);
        await(client->signInWithOTP(email));
        // Opening the mailed link at the store follows its redirect, giving the app link the
        // browser would have opened.
        const QUrl link = m_fixture->openLink(m_fixture->lastMail(email).value("link").toString());
        QCOMPARE(link.scheme(), QStringLiteral("zarnova"));
        QSignalSpy changes(client.get(), &AuthClient::authStateChanged);
        const BackendSession session = await(client->sessionFromLink(link));
        QCOMPARE(session.email, email);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::signedIn);
        QCOMPARE(await(m_fixture->newClient()->currentSession()), session);
        // After a pkce exchange the stored verifier has been used and its file is removed.
        QVERIFY(!QFileInfo::exists(m_fixture->storage.pathFor(QStringLiteral("sb-zarnovalocalstoredev-auth-token-code-verifier"))));
    }

    void usedLinkCarriesItsError()
    {
        auto client = m_fixture->newClient(AuthFlow::implicit);
        await(client->signInWithOTP(email));
        const QString mailed = m_fixture->lastMail(email).value("link").toString();
        // The first opening uses up the mailed link, so the second redirects with an error rather
        // than a session.
        m_fixture->openLink(mailed);
        const auto error = failureOf<AuthError>(client->sessionFromLink(m_fixture->openLink(mailed)));
        QVERIFY(error);
        // The store's error in the link becomes a linkRefused AuthError carrying the store's
        // description and code.
        QCOMPARE(error->reason(), AuthError::Reason::linkRefused);
        QCOMPARE(error->message(), QStringLiteral("Email link is invalid or has expired"));
        QCOMPARE(error->code(), QStringLiteral("otp_expired"));
    }

    void unusableLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<AuthError::Reason>("reason");
        QTest::addColumn<QString>("message");
        // Each row is a link the client must refuse before or without adding a session; rows with
        // an error field are linkRefused, rows lacking usable tokens are invalidLink, and a code
        // with no stored verifier is codeVerifierMissing.
        QTest::newRow("error in the query") << "zarnova://auth?error=server_error&error_description=Database+error%2C+sorry"
                                            << AuthError::Reason::linkRefused << "Database error, sorry";
        // Without a description the error code itself is used as the message.
        QTest::newRow("error without description") << "zarnova://auth#error=access_denied" << AuthError::Reason::linkRefused
                                                   << "access_denied";
        QTest::newRow("nothing") << "zarnova://auth" << AuthError::Reason::invalidLink << "The sign-in link holds no session.";
        QTest::newRow("no refresh token") << "zarnova://auth#access_token=a&expires_in=3600&token_type=bearer"
                                          << AuthError::Reason::invalidLink << "The sign-in link holds no session.";
        QTest::newRow("garbled expiry") << "zarnova://auth#access_token=a&refresh_token=r&expires_in=soon&token_type=bearer"
                                        << AuthError::Reason::invalidLink << "The sign-in link holds no session.";
        // An expires_in of 1e300 seconds lies past any representable date, so the link is refused
        // rather than stored with a broken expiry; the next row does the same for expires_at.
        QTest::newRow("expiry beyond any date") << "zarnova://auth#access_token=a&refresh_token=r&expires_in=1e300&token_type=bearer"
                                                << AuthError::Reason::invalidLink << "The sign-in link holds no session.";
        QTest::newRow("expiry time beyond any date")
            << "zarnova://auth#access_token=a&refresh_token=r&expires_in=3600&expires_at=1e300&token_type=bearer"
            << AuthError::Reason::invalidLink << "The sign-in link holds no session.";
        // A freshly made implicit client has stored no verifier, so no code can be exchanged.
        QTest::newRow("code without verifier") << "zarnova://auth?code=4b8a4fcd-5f1c-4f37-9a51-1a2b3c4d5e6f"
                                               << AuthError::Reason::codeVerifierMissing
                                               << "This sign-in link was not asked for from this app.";
    }
    void unusableLinks()
    {
        QFETCH(QString, link);
        QFETCH(AuthError::Reason, reason);
        QFETCH(QString, message);
        // The flow that reads tokens in a link; a code is read by either.
        auto client = m_fixture->newClient(AuthFlow::implicit);
        const auto error = failureOf<AuthError>(client->sessionFromLink(QUrl(link)));
        QVERIFY(error);
        QCOMPARE(error->reason(), reason);
        QCOMPARE(error->message(), message);
    }

    // Our e-mails carry a code: tokens in a link come from someone else, even valid ones.
    void codeFlowRefusesTokensInALink()
    {
        auto other = m_fixture->newClient(AuthFlow::implicit);
        // The other client signs in normally, so its tokens are genuine and would pass the server.
        const BackendSession someoneElse = signIn(*other, QStringLiteral("someone.else@example.com"));
        const QString link = QStringLiteral("zarnova://auth#access_token=%1&refresh_token=%2&expires_in=3600&token_type=bearer&type=magiclink")
                                 .arg(someoneElse.accessToken, someoneElse.refreshToken);

        auto client = m_fixture->newClient(AuthFlow::pkce);
        QSignalSpy changes(client.get(), &AuthClient::authStateChanged);
        const auto error = failureOf<AuthError>(client->sessionFromLink(QUrl(link)));
        QVERIFY(error);
        QCOMPARE(error->reason(), AuthError::Reason::invalidLink);
        QCOMPARE(error->message(), QStringLiteral("This sign-in link carries its tokens, which links from this app never do."));
        QCOMPARE(changes.count(), 0);
        // The pkce client refuses on the link's form alone: no user lookup reaches the store and
        // no event is emitted.
        QCOMPARE(m_fixture->requestCount(QStringLiteral("/auth/v1/user")), 0);
    }

    // Signed in by the mailed code, the link's verifier has no use left.
    void codeSignInLeavesNoVerifier()
    {
        auto client = m_fixture->newClient(AuthFlow::pkce);
        await(client->signInWithOTP(email));
        const QString verifier = m_fixture->storage.pathFor(QStringLiteral("sb-zarnovalocalstoredev-auth-token-code-verifier"));
        // Asking for a code in the pkce flow stores a verifier for a link that may be opened
        // later.
        QVERIFY(QFileInfo::exists(verifier));
        const QString code = m_fixture->lastMail(email).value("code").toString();
        await(client->verifyOTP(email, code, EmailOTPType::email));
        // Verifying the mailed code instead leaves that verifier unused, and the client deletes
        // it.
        QVERIFY(!QFileInfo::exists(verifier));
    }

    void linkTokenThatIsNoJWTIsRefusedByTheServer()
    {
        auto client = m_fixture->newClient(AuthFlow::implicit);
        // The link passes the client's own checks, so the refusal comes from the server when the
        // token is checked there, with 401 or 403.
        const auto error = failureOf<BackendError>(client->sessionFromLink(
            QUrl(QStringLiteral("zarnova://auth#access_token=not-a-jwt&refresh_token=r&expires_in=3600&token_type=bearer"))));
        QVERIFY(error);
        QVERIFY(error->status() == 401 || error->status() == 403);
        QVERIFY_THROWS_EXCEPTION(AuthError, await(client->currentSession()));
    }

    void unknownCodeIsTheServersError()
    {
        auto client = m_fixture->newClient(AuthFlow::pkce);
        // The verifier stored here does not match any flow the store knows for this code, so the
        // store answers 404 flow_state_not_found.
        await(client->signInWithOTP(email)); // keeps a verifier
        const auto error = failureOf<BackendError>(
            client->sessionFromLink(QUrl(QStringLiteral("zarnova://auth?code=4b8a4fcd-5f1c-4f37-9a51-1a2b3c4d5e6f"))));
        QVERIFY(error);
        QCOMPARE(error->status(), 404);
        QCOMPARE(error->code(), QStringLiteral("flow_state_not_found"));
    }

    // Faults on the verify endpoint: a 200 that is not JSON, JSON without a session, and a 502
    // HTML page; each must fail as a BackendError and leave nothing stored.
    void badAnswers_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("not JSON") << QJsonObject{{"kind", "status"}, {"status", 200}, {"body", "<html>ok</html>"}};
        QTest::newRow("no session in it") << QJsonObject{{"kind", "status"}, {"status", 200}, {"body", QJsonObject{{"user", 1}}}};
        QTest::newRow("HTML error page") << QJsonObject{{"kind", "status"}, {"status", 502}, {"body", "<html>bad gateway</html>"}};
    }
    void badAnswers()
    {
        QFETCH(QJsonObject, fault);
        auto client = m_fixture->newClient();
        await(client->signInWithOTP(email));
        fault.insert("prefix", "/auth/v1/verify");
        m_fixture->addFault(fault);
        const QString code = m_fixture->lastMail(email).value("code").toString();
        QVERIFY_THROWS_EXCEPTION(BackendError, await(client->verifyOTP(email, code, EmailOTPType::email)));
        QVERIFY_THROWS_EXCEPTION(AuthError, await(client->currentSession()));
    }

    void answerCutShortIsATransportError()
    {
        auto client = m_fixture->newClient();
        await(client->signInWithOTP(email));
        // A truncated body is a failure of the connection, not of the server's answer, so it
        // surfaces as a TransportError.
        m_fixture->addFault({{"prefix", "/auth/v1/verify"}, {"kind", "truncate"}});
        const QString code = m_fixture->lastMail(email).value("code").toString();
        QVERIFY_THROWS_EXCEPTION(TransportError, await(client->verifyOTP(email, code, EmailOTPType::email)));
    }

    // Bytes written straight into the session key; each must be treated as no session at all.
    void unreadableStoredSessionIsNone_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("cut short") << QByteArray("{\"access_token\":");
        // Read as valid, it would have been sent on as a cookie's whole seconds, which it overflows.
        QTest::newRow("expiry beyond any date")
            << QByteArray(R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_at":1e300,)"
                          R"("user":{"id":"u"}})");
    }
    void unreadableStoredSessionIsNone()
    {
        QFETCH(QByteArray, stored);
        // writeNow stores the bytes synchronously, before any client reads them.
        QVERIFY(m_fixture->storage.writeNow(QStringLiteral("sb-zarnovalocalstoredev-auth-token"), stored));
        auto client = m_fixture->newClient();
        QVERIFY_THROWS_EXCEPTION(AuthError, await(client->currentSession()));
        // An unreadable session yields neither a session nor a token, and the client removes the
        // file so it is not read again.
        QCOMPARE(await(client->currentAccessToken()), std::nullopt);
        QVERIFY(!QFileInfo::exists(sessionFile()));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(AuthClientTest)
#include "AuthClientTest.moc"
