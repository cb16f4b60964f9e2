/*
 * Exercises WebAPIClient against the fixture's local store, with injected faults and a fake clock.
 * Each test gets a fresh fixture, auth client, AuthService and WebAPIClient in init, and they are
 * torn down in reverse order in cleanup. Timeouts are kept short and the store delays answers for
 * 3 seconds, so a delay fault reliably times out. Retry waits sleep on the fake clock, so
 * passRetryWait advances it by hand and pins the wait at exactly 500 ms. The tests cover which
 * calls retry, which need a session, how refusals and malformed answers turn into APIError or
 * DecodingError, and which network errors count as transient.
 */
#include "APIError.h"
#include "AccountFixture.h"
#include "AuthService.h"
#include "DecodingError.h"
#include "LogCapture.h"
#include "TransportError.h"
#include "WebAPIClient.h"

#include <QTcpServer>

using namespace std::chrono_literals;

namespace {
const QString email = QStringLiteral("reader@example.com");
const QString previewPath = QStringLiteral("/api/preview-urls");
const QString checkoutPath = QStringLiteral("/api/checkout");
// Short enough to time out against the store's delay fault quickly.
constexpr HttpTimeouts testTimeouts{300ms, 5s};

// Only kind and id are set; every other field of the cart line keeps its default.
CartItem item(PurchaseKind kind, const QString &id)
{
    CartItem line;
    line.kind = kind;
    line.id = id;
    return line;
}
}

class WebAPIClientTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<AccountFixture> m_fixture;
    std::unique_ptr<AuthClient> m_client;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<WebAPIClient> m_web;

    void signIn()
    {
        // The fixture captures the sent mail, and the one-time code is read from its "code" field.
        await(m_auth->sendOTP(email));
        await(m_auth->verifyOTP(email, m_fixture->lastMail(email).value("code").toString()));
        QVERIFY(m_auth->isSignedIn());
    }

    // Lets the retry's half-second wait pass on the fake clock, checking it is exactly that.
    void passRetryWait()
    {
        // Waits until the client is parked in exactly one sleep; with no sleep pending, the
        // request has not been retried yet.
        QTRY_COMPARE(m_fixture->clock.pendingSleeps(), 1);
        m_fixture->clock.advance(499ms);
        // 499 ms is not enough to release it; the final 1 ms is, which proves the wait is exactly
        // 500 ms.
        QCOMPARE(m_fixture->clock.pendingSleeps(), 1);
        m_fixture->clock.advance(1ms);
    }

private slots:
    void init()
    {
        // A fresh fixture per test keeps faults, request counts and captured mail from leaking
        // between tests.
        m_fixture = std::make_unique<AccountFixture>();
        m_client = m_fixture->newClient();
        m_auth = std::make_unique<AuthService>(*m_client, m_fixture->network, m_fixture->clock);
        m_web = std::make_unique<WebAPIClient>(*m_auth, m_fixture->network, testTimeouts, m_fixture->clock);
    }
    void cleanup()
    {
        // Released in reverse of init, so no object outlives the ones it was constructed with.
        m_web.reset();
        m_auth.reset();
        m_client.reset();
        m_fixture.reset();
    }

    void previewURLsSignsKnownPaths()
    {
        const auto urls = await(m_web->previewURLs({QStringLiteral("w1/landscape.jpg"), QStringLiteral("nope.jpg")}));
        // Paths the store does not know are simply absent from the result rather than reported as
        // errors.
        QCOMPARE(urls.keys(), QList<QString>{QStringLiteral("w1/landscape.jpg")});
        QVERIFY(urls.value(QStringLiteral("w1/landscape.jpg")).toString().startsWith(m_fixture->store.url(QString())));
    }

    void previewTimeOutOnceThenTheSecondAnswer()
    {
        // The 3-second delay is far longer than testTimeouts, so the first attempt times out; the
        // test expects only that first request to be delayed.
        m_fixture->addFault({{"prefix", previewPath}, {"kind", "delay"}, {"delay_ms", 3000}});
        LogCapture log;
        // The call is started but not awaited, because the retry would sit on the fake clock until
        // passRetryWait advances it.
        auto urls = m_web->previewURLs({QStringLiteral("w1/landscape.jpg")});
        passRetryWait();
        QCOMPARE(await(std::move(urls)).size(), 1);
        QCOMPARE(m_fixture->requestCount(previewPath), 2);
        // The number logged is the QNetworkReply error value, 4 for TimeoutError.
        QCOMPARE(log.lines(), QStringList{"com.quenby.zarnova.network [info] retrying api/preview-urls after 4"});
    }

    void previewTimeOutTwiceFailsWithTheSecond()
    {
        // With a count of 2, both the first attempt and the single retry time out.
        m_fixture->addFault({{"prefix", previewPath}, {"kind", "delay"}, {"delay_ms", 3000}, {"count", 2}});
        auto urls = m_web->previewURLs({QStringLiteral("w1/landscape.jpg")});
        passRetryWait();
        const auto error = failureOf<TransportError>(std::move(urls));
        QVERIFY(error);
        QCOMPARE(error->code(), QNetworkReply::TimeoutError);
        QCOMPARE(m_fixture->requestCount(previewPath), 2);
        // No further sleep is pending, so the client gives up after one retry.
        QCOMPARE(m_fixture->clock.pendingSleeps(), 0);
    }

    void refusedConnectionIsRetriedOnce()
    {
        QTcpServer closed;
        // Listening and then closing leaves a port known to have no listener, so connecting to it
        // is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // m_web was built in init, so this relies on the site URL being read when the request is
        // made.
        qputenv("ZN_SITE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
        LogCapture log;
        auto urls = m_web->previewURLs({QStringLiteral("w1/landscape.jpg")});
        passRetryWait();
        const auto error = failureOf<TransportError>(std::move(urls));
        QVERIFY(error);
        QCOMPARE(error->code(), QNetworkReply::ConnectionRefusedError);
        // Here the logged value is 1, QNetworkReply's ConnectionRefusedError.
        QCOMPARE(log.lines(), QStringList{"com.quenby.zarnova.network [info] retrying api/preview-urls after 1"});
        QCOMPARE(m_fixture->clock.pendingSleeps(), 0);
    }

    void checkoutTimeOutIsNotRetried()
    {
        m_fixture->addFault({{"prefix", checkoutPath}, {"kind", "delay"}, {"delay_ms", 3000}});
        // No passRetryWait is needed, because checkout fails on its first timeout without
        // scheduling a retry.
        const auto error = failureOf<TransportError>(m_web->checkout({item(PurchaseKind::wallpaper, "w1")}, email));
        QVERIFY(error);
        QCOMPARE(error->code(), QNetworkReply::TimeoutError);
        QCOMPARE(m_fixture->requestCount(checkoutPath), 1);
        QCOMPARE(m_fixture->clock.pendingSleeps(), 0);
    }

    void signedInCallsSentSignedOutAreNot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("portal");
        QTest::newRow("billing portal") << "/api/portal" << true;
        QTest::newRow("checkout without e-mail") << "/api/checkout" << false;
    }
    void signedInCallsSentSignedOutAreNot()
    {
        QFETCH(QString, path);
        QFETCH(bool, portal);
        // Signed out, both calls fail locally with a 401-style APIError, and the request count of
        // zero shows nothing reached the store.
        const auto error = failureOf<APIError>(portal ? m_web->billingPortal() : m_web->checkout({item(PurchaseKind::pack, "p1")}, std::nullopt));
        QVERIFY(error);
        QCOMPARE(error->status(), 401);
        QCOMPARE(error->body(), QStringLiteral("not signed in"));
        QCOMPARE(m_fixture->requestCount(path), 0);
    }

    void checkoutGivesThePage_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<QString>>("address");
        QTest::newRow("guest with e-mail") << false << std::optional(QStringLiteral("guest@example.com"));
        QTest::newRow("signed in, no e-mail") << true << std::optional<QString>();
    }
    void checkoutGivesThePage()
    {
        QFETCH(bool, signedIn);
        QFETCH(std::optional<QString>, address);
        // Two cases: a guest who passes an address, and a signed-in user who passes none.
        if (signedIn)
            signIn();
        const QUrl page = await(m_web->checkout({item(PurchaseKind::pack, "p1"), item(PurchaseKind::wallpaper, "w2")}, address));
        QVERIFY(page.toString().startsWith(m_fixture->store.url(QStringLiteral("/checkout/"))));
        // The store's page lists what was sent, in cart order.
        const QByteArray html = m_fixture->store.send("GET", page.toString()).body;
        QVERIFY(html.indexOf("Calm") >= 0);
        // "Sea" appearing after "Calm" means the store received p1 and w2 in cart order.
        QVERIFY(html.indexOf("Sea") > html.indexOf("Calm"));
    }

    void subscribeNeedsNoSessionOnOurSide()
    {
        // The web site decides: signed out, the request goes and its refusal comes back.
        const auto error = failureOf<APIError>(m_web->subscribe(SubscriptionPlan::yearly));
        QVERIFY(error);
        QCOMPARE(error->status(), 401);
        QCOMPARE(m_fixture->requestCount(QStringLiteral("/api/subscribe")), 1);
        signIn();
        QVERIFY(await(m_web->subscribe(SubscriptionPlan::monthly)).isValid());
    }

    void refusalCarriesStatusAndBody()
    {
        // A status and body with no delay make the store answer this path with that refusal.
        m_fixture->addFault({{"prefix", checkoutPath}, {"status", 409}, {"body", "You already own one of these items."}});
        LogCapture log;
        const auto error = failureOf<APIError>(m_web->checkout({item(PurchaseKind::wallpaper, "w1")}, email));
        QVERIFY(error);
        QCOMPARE(error->status(), 409);
        QCOMPARE(error->body(), QStringLiteral("You already own one of these items."));
        // The refusal is logged at error level with method, path, status and the store's body.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.network [error] POST api/checkout → 409: "
                                                         "You already own one of these items.")});
    }

    void unusablePageAnswers_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("decoding");
        // Well-formed JSON with an empty url is an APIError with status -1, which marks a refusal
        // that did not come from HTTP; wrong shapes are DecodingErrors instead.
        QTest::newRow("empty url") << R"({"url":""})" << false;
        QTest::newRow("not JSON") << "<html>ok</html>" << true;
        QTest::newRow("no url") << R"({"page":"https://x"})" << true;
        QTest::newRow("url not text") << R"({"url":5})" << true;
    }
    void unusablePageAnswers()
    {
        QFETCH(QString, body);
        QFETCH(bool, decoding);
        m_fixture->addFault({{"prefix", checkoutPath}, {"status", 200}, {"body", body}});
        auto page = m_web->checkout({item(PurchaseKind::wallpaper, "w1")}, email);
        if (decoding) {
            QVERIFY(failureOf<DecodingError>(std::move(page)));
            return;
        }
        const auto error = failureOf<APIError>(std::move(page));
        QVERIFY(error);
        QCOMPARE(error->status(), -1);
        QCOMPARE(error->body(), QStringLiteral("no url in response"));
    }

    void badPreviewEntriesAreDropped()
    {
        // The fault replaces the whole answer, so the real preview service's results play no part
        // here.
        m_fixture->addFault({{"prefix", previewPath}, {"status", 200},
                             {"body", QJsonObject{{"urls", QJsonObject{{"a", "https://cdn.example/a.jpg"}, {"b", ""}, {"c", 5},
                                                                       {"d", "http://[bad"}}}}}});
        const auto urls = await(m_web->previewURLs({"a", "b", "c", "d"}));
        // An empty string, a non-string and an unparsable URL are each dropped, keeping only "a".
        QCOMPARE(urls.keys(), QList<QString>{"a"});
    }

    void transientErrors_data()
    {
        QTest::addColumn<QNetworkReply::NetworkError>("code");
        QTest::addColumn<bool>("transient");
        // Only timeouts, lost connections, refusals and unknown hosts are retried; session,
        // network, cancellation and TLS failures are not.
        QTest::newRow("timed out") << QNetworkReply::TimeoutError << true;
        QTest::newRow("connection lost") << QNetworkReply::RemoteHostClosedError << true;
        QTest::newRow("refused") << QNetworkReply::ConnectionRefusedError << true;
        QTest::newRow("host not found") << QNetworkReply::HostNotFoundError << true;
        QTest::newRow("not connected") << QNetworkReply::NetworkSessionFailedError << false;
        QTest::newRow("no network") << QNetworkReply::UnknownNetworkError << false;
        QTest::newRow("cancelled") << QNetworkReply::OperationCanceledError << false;
        QTest::newRow("TLS") << QNetworkReply::SslHandshakeFailedError << false;
    }
    void transientErrors()
    {
        QFETCH(QNetworkReply::NetworkError, code);
        QFETCH(bool, transient);
        // isTransient is static and classifies a TransportError by its code alone, without any
        // request.
        QCOMPARE(WebAPIClient::isTransient(TransportError(code, QString())), transient);
    }
};

QTEST_GUILESS_MAIN(WebAPIClientTest)
#include "WebAPIClientTest.moc"
