/*
 * Checks AuthService, which sits on an AuthClient and adds claiming guest purchases after sign-in,
 * setting request headers, the account-switch question and logging of failures that are not
 * thrown. launch() models a process restart by building a new client and service over the
 * fixture's session folder; since the stored session is read asynchronously, tests after a launch
 * wait for it with QTRY. GatedStorage holds the stored session back so a sign-in link can be
 * handled before it is read. Server faults and the store's request counts show which calls were
 * made and how often.
 */
#include "AccountFixture.h"
#include "AuthError.h"
#include "AuthService.h"
#include "BackendError.h"
#include "ClaimPurchasesError.h"
#include "LogCapture.h"
#include "SessionCookieReader.h"
#include "SupabaseSessionCookie.h"
#include "WebAPIClient.h"

#include <QCoroSignal>
#include <QNetworkRequest>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {
const QString email = QStringLiteral("reader@example.com");

// The fixture's storage, with the stored session held back until open() (a slow keyring).
class GatedStorage final : public QObject, public SessionStorage
{
    Q_OBJECT
public:
    // Wraps the fixture's storage; only reads of the gated key wait, writes and removals pass
    // straight through.
    GatedStorage(SessionStorage &inner, QString gatedKey) : m_inner(inner), m_gatedKey(std::move(gatedKey)) {}
    void open()
    {
        // The flag is set before emitting so a read that starts after open() never waits for a
        // signal that has already gone.
        m_open = true;
        emit opened();
    }
    // Named tasks: GCC 12 destroys the temporaries of a co_await expression twice.
    QCoro::Task<std::optional<QByteArray>> read(QString key) override
    {
        // A read of the gated key suspends until opened() is emitted; once open, or for any other
        // key, it goes straight to the inner storage.
        if (key == m_gatedKey && !m_open) {
            auto opening = qCoro(this, &GatedStorage::opened);
            co_await opening;
        }
        QCoro::Task<std::optional<QByteArray>> reading = m_inner.read(key);
        co_return co_await std::move(reading);
    }
    QCoro::Task<> write(QString key, QByteArray value) override
    {
        QCoro::Task<> writing = m_inner.write(key, value);
        co_await std::move(writing);
    }
    QCoro::Task<bool> remove(QString key) override
    {
        QCoro::Task<bool> removing = m_inner.remove(key);
        co_return co_await std::move(removing);
    }
    QString description() const override { return QStringLiteral("gated"); }

signals:
    void opened();

private:
    SessionStorage &m_inner;
    QString m_gatedKey;
    bool m_open = false;
};
// The store's endpoint for attaching guest purchases to the signed-in account; its request count
// shows whether a claim was made.
const QString claimPath = QStringLiteral("/api/claim-purchases");
}

class AuthServiceTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<AccountFixture> m_fixture;
    std::unique_ptr<AuthClient> m_client;
    std::unique_ptr<AuthService> m_auth;
    // Where another person's app keeps its session.
    QTemporaryDir m_otherFolder;
    // A separate folder, so a second client signing in there does not overwrite the fixture's
    // stored session.
    FileSessionStorage m_otherStorage{m_otherFolder.path()};

    // A fresh process over the same stored session.
    void launch(AuthFlow flow = AuthFlow::pkce)
    {
        // The service holds a reference to the client, so it must be destroyed before the client
        // it uses is replaced on the next line.
        m_auth.reset();
        m_client = m_fixture->newClient(flow);
        m_auth = std::make_unique<AuthService>(*m_client, m_fixture->network, m_fixture->clock);
    }

    // Signs in through the service, which also claims guest purchases once the code is verified.
    void signInWithCode(const QString &address = email)
    {
        await(m_auth->sendOTP(address));
        await(m_auth->verifyOTP(address, m_fixture->lastMail(address).value("code").toString()));
    }

    // Asks for a code and returns the app link that the mailed link redirects to.
    QUrl mailedLink(const QString &address = email)
    {
        await(m_auth->sendOTP(address));
        return m_fixture->openLink(m_fixture->lastMail(address).value("link").toString());
    }

    // Builds a request to a host that is never contacted, only to read the header attachAuth sets
    // on it.
    QByteArray header(const QByteArray &name)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://example.invalid/")));
        m_auth->attachAuth(request);
        return request.rawHeader(name);
    }

private slots:
    void init()
    {
        StoreOptions options;
        options.accessTokenLifetime = 200;
        m_fixture = std::make_unique<AccountFixture>(options);
        launch();
    }
    // Torn down in reverse order of dependence: the service uses the client, and both use the
    // fixture's network and storage.
    void cleanup()
    {
        m_auth.reset();
        m_client.reset();
        m_fixture.reset();
    }

    void signInWithCodePublishesSessionAndSurvivesRestart()
    {
        QSignalSpy sessionChanges(m_auth.get(), &AuthService::sessionChanged);
        QSignalSpy emailChanges(m_auth.get(), &AuthService::emailChanged);
        signInWithCode();
        QVERIFY(m_auth->isSignedIn());
        QCOMPARE(m_auth->email(), email);
        QCOMPARE(m_auth->property("email").toString(), email);
        QCOMPARE(sessionChanges.count(), 1);
        QCOMPARE(emailChanges.count(), 1);
        // One claim request follows a successful sign-in, and with no failure there is no claim
        // error to publish.
        QCOMPARE(m_fixture->requestCount(claimPath), 1);
        QCOMPARE(m_auth->claimError(), std::nullopt);

        const BackendSession session = *m_auth->session();
        launch();
        // The relaunched service reads the stored session asynchronously, so the test waits until
        // it reports signed in.
        QTRY_VERIFY(m_auth->isSignedIn());
        QCOMPARE(m_auth->session(), session);
        QCOMPARE(m_auth->email(), email);
    }

    void revokedSessionComesBackSignedOut()
    {
        signInWithCode();
        m_fixture->store.backend("POST", QStringLiteral("/auth/v1/logout?scope=global"), {}, m_auth->session()->accessToken);
        m_fixture->advance(201);
        launch();
        // Joins the refresh the service's start began, and fails with it.
        QVERIFY_THROWS_EXCEPTION(std::exception, await(m_client->currentSession()));
        QCOMPARE(m_fixture->requestCount(QStringLiteral("/auth/v1/token")), 1);
        QVERIFY(!m_auth->isSignedIn());
        QCOMPARE(m_auth->email(), std::nullopt);
    }

    void codeThatPassesOnlyAsSignupClaimsOnce()
    {
        await(m_auth->sendOTP(email));
        // The first verify is made to answer 403 otp_expired; the service then tries the same code
        // once more and that second verify succeeds, signing in with a single claim.
        m_fixture->addFault({{"prefix", "/auth/v1/verify"}, {"status", 403},
                             {"body", QJsonObject{{"code", "otp_expired"}, {"message", "Token has expired or is invalid"}}}});
        await(m_auth->verifyOTP(email, m_fixture->lastMail(email).value("code").toString()));
        QVERIFY(m_auth->isSignedIn());
        QCOMPARE(m_fixture->requestCount(QStringLiteral("/auth/v1/verify")), 2);
        QCOMPARE(m_fixture->requestCount(claimPath), 1);
    }

    void wrongCodeThrowsTheSecondError()
    {
        await(m_auth->sendOTP(email));
        // The faulted first try answers with code first, the second real try with otp_expired; the
        // error thrown is the second one, and nothing is claimed.
        m_fixture->addFault({{"prefix", "/auth/v1/verify"}, {"status", 403}, {"body", QJsonObject{{"code", "first"}}}});
        const auto error = failureOf<BackendError>(m_auth->verifyOTP(email, QStringLiteral("00000000")));
        QVERIFY(error);
        QCOMPARE(error->code(), QStringLiteral("otp_expired"));
        QVERIFY(!m_auth->isSignedIn());
        QCOMPARE(m_fixture->requestCount(claimPath), 0);
    }

    void refreshedTokenGoesOnTheNextRequest()
    {
        signInWithCode();
        const QByteArray before = header("Authorization");
        // Past the 200 s lifetime, so the auto-refresh started next must replace the token that
        // attachAuth sends.
        m_fixture->advance(201);
        m_client->startAutoRefresh();
        QTRY_VERIFY(header("Authorization") != before);
        m_client->stopAutoRefresh();
        QCOMPARE(header("Authorization"), "Bearer " + m_auth->session()->accessToken.toUtf8());
        // The store, whose clock has moved past the old token's expiry, accepts the new one.
        await(m_auth->claimGuestPurchases());
        // The old header, sent straight to the store, is refused with 401, so the successful claim
        // above used the new token.
        const Answer withOld = m_fixture->store.send("POST", QStringLiteral("/api/claim-purchases"), {},
                                                     {{"Authorization", before}});
        QCOMPARE(withOld.status, 401);
    }

    void attachAuthSetsBothHeadersOnce()
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://example.invalid/")));
        m_auth->attachAuth(request);
        // Signed out, attachAuth adds neither header.
        QVERIFY(!request.hasRawHeader("Authorization"));
        QVERIFY(!request.hasRawHeader("Cookie"));

        signInWithCode();
        // Preset values must be replaced, not kept beside the new ones, so each header appears
        // once.
        request.setRawHeader("Authorization", "Bearer stale");
        request.setRawHeader("Cookie", "other=1");
        m_auth->attachAuth(request);
        QCOMPARE(request.rawHeader("Authorization"), "Bearer " + m_auth->session()->accessToken.toUtf8());
        QVERIFY(request.rawHeader("Cookie").startsWith("sb-zarnovalocalstoredev-auth-token=base64-"));
    }

    void userWithoutEmail()
    {
        launch(AuthFlow::implicit);
        // The user lookup is faulted to return an id with no email, in upper case; the implicit
        // flow is needed to accept tokens from a link.
        m_fixture->addFault({{"prefix", "/auth/v1/user"}, {"status", 200},
                             {"body", QJsonObject{{"id", "0B6F9A52-3F0E-4F6E-9A4E-7D1C2B3A4F5E"}}}});
        await(m_auth->handleSignInLink(
            QUrl(QStringLiteral("zarnova://auth#access_token=t&refresh_token=r&expires_in=3600&token_type=bearer"))));
        QVERIFY(m_auth->isSignedIn());
        QCOMPARE(m_auth->email(), std::nullopt);
        QCOMPARE(m_auth->property("email").toString(), QString());
        // The cookie's user still has an email key, holding an empty string, and its id in lower
        // case.
        const QJsonObject user = readCookie(QString::fromUtf8(header("Cookie"))).value("user").toObject();
        QCOMPARE(user.value("email").toString(), QString());
        QVERIFY(user.contains("email"));
        QCOMPARE(user.value("id").toString(), QStringLiteral("0b6f9a52-3f0e-4f6e-9a4e-7d1c2b3a4f5e"));
    }

    void storeReadsTheSessionCookie_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("single") << false;
        QTest::newRow("chunked") << true;
    }
    void storeReadsTheSessionCookie()
    {
        QFETCH(bool, chunked);
        signInWithCode();
        BackendSession session = *m_auth->session();
        // A 4000-character refresh token makes the cookie value too long for one cookie, so it is
        // split and a second part named with .1 appears.
        if (chunked) // a long refresh token pushes the value past one cookie
            session.refreshToken = QString(4000, u'r');
        const QString cookie = SupabaseSessionCookie::header(session.accessToken, session.refreshToken,
                                                             qint64(session.expiresAt), session.tokenType,
                                                             session.userId, session.email);
        QCOMPARE(cookie.contains(QStringLiteral("-auth-token.1=")), chunked);
        const Answer answer = m_fixture->store.send("POST", claimPath, {}, {{"Cookie", cookie.toUtf8()}});
        // The store reads the session from the cookie alone, whether whole or split, and accepts
        // the claim with 200.
        QCOMPARE(answer.status, 200);
    }

    void globalSignOutLeavesNothingBehind()
    {
        signInWithCode();
        const QString refreshToken = m_auth->session()->refreshToken;
        QSignalSpy sessionChanges(m_auth.get(), &AuthService::sessionChanged);
        await(m_auth->signOut());
        QVERIFY(!m_auth->isSignedIn());
        QCOMPARE(m_auth->email(), std::nullopt);
        QCOMPARE(sessionChanges.count(), 1);
        // The old refresh token is refused by the store with 400, so the sign-out reached the
        // server.
        QCOMPARE(m_fixture->store.backend("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                          toJson({{"refresh_token", refreshToken}}))
                     .status,
                 400);
        // Nothing is left on disk either: a relaunched service stays signed out.
        launch();
        QVERIFY(!m_auth->isSignedIn());
    }

    void signOutFailureIsLoggedOnly()
    {
        signInWithCode();
        m_fixture->addFault({{"prefix", "/auth/v1/logout"}, {"status", 500}, {"body", QJsonObject{{"msg", "down"}}}});
        LogCapture log;
        // signOut does not throw on a 500; it signs out locally and logs the single error line
        // shown.
        await(m_auth->signOut());
        QVERIFY(!m_auth->isSignedIn());
        QCOMPARE(log.lines(), QStringList{"com.quenby.zarnova.auth [error] sign-out failed: down (HTTP 500)"});
    }

    void signInLinksSignInAndClaim_data()
    {
        QTest::addColumn<AuthFlow>("flow");
        QTest::newRow("implicit") << AuthFlow::implicit;
        QTest::newRow("pkce") << AuthFlow::pkce;
    }
    void signInLinksSignInAndClaim()
    {
        QFETCH(AuthFlow, flow);
        launch(flow);
        await(m_auth->handleSignInLink(mailedLink()));
        QVERIFY(m_auth->isSignedIn());
        QCOMPARE(m_auth->email(), email);
        // Either flow signs in through the link and then claims once.
        QCOMPARE(m_fixture->requestCount(claimPath), 1);
    }

    // A link with another account's valid tokens, opened while signed in, never signs it in.
    void tokenLinkLeavesTheAccountAlone()
    {
        signInWithCode();
        const BackendSession mine = *m_auth->session();
        // Its own storage keeps this sign-in away from the signed-in account's session.
        AuthClient other(m_fixture->endpoint(), m_fixture->network, m_otherStorage, m_fixture->clock);
        const QString address = QStringLiteral("someone.else@example.com");
        await(other.signInWithOTP(address));
        const BackendSession theirs = await(other.verifyOTP(address, m_fixture->lastMail(address).value("code").toString(),
                                                            EmailOTPType::email));
        const QUrl link(QStringLiteral("zarnova://auth#access_token=%1&refresh_token=%2&expires_in=3600&token_type=bearer")
                            .arg(theirs.accessToken, theirs.refreshToken));

        // The service uses the pkce flow, which refuses a link carrying tokens, so the current
        // account stays as it was, in memory and after a relaunch.
        const auto error = failureOf<AuthError>(m_auth->handleSignInLink(link));
        QVERIFY(error);
        QCOMPARE(error->reason(), AuthError::Reason::invalidLink);
        QCOMPARE(m_auth->session(), mine);
        launch();
        QTRY_VERIFY(m_auth->hasReadStoredSession());
        QCOMPARE(m_auth->session(), mine);
    }

    // Another account's own sign-in link waits for the user's answer before it replaces anyone.
    void otherAccountsLinkAsksFirst_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("switch") << true;
        QTest::newRow("keep") << false;
    }
    void otherAccountsLinkAsksFirst()
    {
        QFETCH(bool, confirmed);
        signInWithCode();
        const BackendSession mine = *m_auth->session();
        const QString address = QStringLiteral("someone.else@example.com");
        QSignalSpy questions(m_auth.get(), &AuthService::accountSwitchChanged);
        // The link is handled but the session does not change; instead one accountSwitchChanged
        // carries a question naming both addresses.
        await(m_auth->handleSignInLink(mailedLink(address)));
        QCOMPARE(m_auth->session(), mine);
        QCOMPARE(questions.count(), 1);
        QCOMPARE(m_auth->property("accountSwitchQuestion").toString(),
                 QStringLiteral("You're signed in as %1. Sign out and sign in as %2 with this link?").arg(email, address));

        QSignalSpy sessions(m_auth.get(), &AuthService::sessionChanged);
        if (confirmed)
            m_auth->confirmAccountSwitch();
        else
            m_auth->declineAccountSwitch();
        // Either answer clears the question.
        QCOMPARE(m_auth->property("accountSwitchQuestion").toString(), QString());
        if (confirmed)
            QTRY_COMPARE(m_auth->email(), address);
        else
            QCOMPARE(sessions.count(), 0);
        launch();
        QTRY_VERIFY(m_auth->hasReadStoredSession());
        QCOMPARE(m_auth->email(), confirmed ? address : email);
    }

    // A link that started the app, before the stored session was read, asks all the same.
    void otherAccountsLinkAtStartAsksFirst()
    {
        signInWithCode();
        const QUrl link = mailedLink(QStringLiteral("someone.else@example.com"));
        m_auth.reset();
        // The new client reads its stored session through the gate, so the link below is handled
        // before the signed-in account is known.
        GatedStorage gated(m_fixture->storage, m_client->storageKey());
        AuthClient client(m_fixture->endpoint(), m_fixture->network, gated, m_fixture->clock);
        AuthService auth(client, m_fixture->network, m_fixture->clock);
        // Started without awaiting, since it cannot finish while the stored session is held back.
        StartedTask<void> handling(auth.handleSignInLink(link));
        // One token request shows the link's handling has reached the store while the stored
        // session is still unread.
        QTRY_COMPARE(m_fixture->requestCount(QStringLiteral("/auth/v1/token")), 1);
        gated.open();
        QTRY_VERIFY(handling.done());
        handling.take();
        // Once the stored session arrives the service keeps the original account and asks the
        // switch question instead of signing in as the link's address.
        QCOMPARE(auth.email(), email);
        QVERIFY(!auth.accountSwitchQuestion().isEmpty());
    }

    // The same account's link, opened while signed in, needs no question.
    void ownLinkWhileSignedInAsksNothing()
    {
        signInWithCode();
        QSignalSpy questions(m_auth.get(), &AuthService::accountSwitchChanged);
        await(m_auth->handleSignInLink(mailedLink()));
        // A link for the address already signed in raises no question and keeps the account.
        QCOMPARE(questions.count(), 0);
        QCOMPARE(m_auth->email(), email);
    }

    void usedLinkWithoutSessionThrowsItsError()
    {
        await(m_auth->sendOTP(email));
        const QString mailed = m_fixture->lastMail(email).value("link").toString();
        // Opening the link once uses it up, so the second opening redirects with the store's
        // error; the service throws it and claims nothing.
        m_fixture->openLink(mailed);
        const auto error = failureOf<AuthError>(m_auth->handleSignInLink(m_fixture->openLink(mailed)));
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Email link is invalid or has expired"));
        QVERIFY(!m_auth->isSignedIn());
        QCOMPARE(m_fixture->requestCount(claimPath), 0);
    }

    void linkOpenedTwiceAdoptsTheSession()
    {
        const QUrl link = mailedLink();
        await(m_auth->handleSignInLink(link));
        const BackendSession session = *m_auth->session();
        await(m_auth->handleSignInLink(link)); // the code is used up: no error
        QCOMPARE(m_auth->session(), session);
        // The second handling neither changes the session nor claims again.
        QCOMPARE(m_fixture->requestCount(claimPath), 1);
    }

    void guestPurchaseIsClaimedAfterSignIn()
    {
        const QString guest = QStringLiteral("guest@example.com");
        WebAPIClient web(*m_auth, m_fixture->network);
        CartItem wallpaper;
        wallpaper.id = QStringLiteral("w2");
        // The guest checks out item w2 without signing in; paying on the store's page answers with
        // a 303 redirect.
        const QUrl page = await(web.checkout({wallpaper}, guest));
        QCOMPARE(m_fixture->store.send("POST", page.toString() + QStringLiteral("/pay")).status, 303);

        // Signing in with the guest's address runs the claim, which attaches the paid item to the
        // new account.
        signInWithCode(guest);
        const Answer owned = m_fixture->store.backend(
            "GET", QStringLiteral("/rest/v1/user_wallpaper_entitlements?select=wallpaper_id"), {}, m_auth->session()->accessToken);
        QCOMPARE(owned.status, 200);
        // The account's entitlements, read with its own token, now list w2.
        QCOMPARE(owned.array(), QJsonArray({QJsonObject{{"wallpaper_id", "w2"}}}));
        QCOMPARE(m_auth->claimError(), std::nullopt);
    }

    void failedClaimPublishesClaimError()
    {
        signInWithCode();
        m_fixture->addFault({{"prefix", claimPath}, {"status", 500}, {"body", "database is down"}});
        QSignalSpy claimChanges(m_auth.get(), &AuthService::claimErrorChanged);
        LogCapture log;
        // The reporting variant does not throw: it publishes the fixed claimErrorMessage, emits
        // claimErrorChanged once and logs the status and body.
        await(m_auth->claimGuestPurchasesReporting());
        QCOMPARE(m_auth->claimError(), AuthService::claimErrorMessage);
        QCOMPARE(m_auth->property("claimError").toString(), AuthService::claimErrorMessage);
        QCOMPARE(claimChanges.count(), 1);
        QCOMPARE(log.lines(), QStringList{"com.quenby.zarnova.auth [error] claim-purchases failed: "
                                          "Couldn't attach previous purchases (HTTP 500). database is down"});

        m_fixture->addFault({{"prefix", claimPath}, {"status", 500}, {"body", "database is down"}});
        // The plain variant throws instead, with the HTTP status as its code.
        const auto error = failureOf<ClaimPurchasesError>(m_auth->claimGuestPurchases());
        QVERIFY(error);
        QCOMPARE(error->code(), 500);
        QCOMPARE(ClaimPurchasesError::domain, QStringLiteral("zn.auth"));

        // A sign-out keeps it; a skipped claim clears it.
        await(m_auth->signOut());
        QCOMPARE(m_auth->claimError(), AuthService::claimErrorMessage);
        // Signed out, this claim is skipped, and a skipped claim clears the published error.
        await(m_auth->claimGuestPurchasesReporting());
        QCOMPARE(m_auth->claimError(), std::nullopt);
    }

    void emptySuccessClearsClaimError()
    {
        signInWithCode();
        m_fixture->addFault({{"prefix", claimPath}, {"status", 500}});
        await(m_auth->claimGuestPurchasesReporting());
        QVERIFY(m_auth->claimError());
        // A 204 with an empty body counts as success and clears the earlier error.
        m_fixture->addFault({{"prefix", claimPath}, {"status", 204}, {"body", ""}});
        await(m_auth->claimGuestPurchasesReporting());
        QCOMPARE(m_auth->claimError(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(AuthServiceTest)
#include "AuthServiceTest.moc"
