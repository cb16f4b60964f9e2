/*
 * Tests how the deep-link handler routes links. Each test gets a fresh local store, an account, a
 * checkout service, a notification center, and a library-sync callback that only counts its calls.
 * Checkout links must clear the pending request, post one notification, claim purchases once and
 * sync once; other links must do none of this. Sign-in links are checked with real links taken
 * from the store's mail outbox, and with an error link, which must set `lastError` and log the
 * failure. The handler is built last and destroyed first, since it holds references to the other
 * objects.
 */
#include "CheckoutService.h"
#include "DeepLinkHandler.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "StoreAccount.h"

#include <QSignalSpy>
#include <QTest>

// Links as the system delivers them, with the account half against the local store and a
// library whose refreshes are counted.
class DeepLinkHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linksByKind_data();
    void linksByKind();
    void expiredSignInLinkWhileSignedOut();
    void signInLinkFromTheMail();
    void signInLinkAlreadyUsedWhileSignedIn();

private:
    // The link the sign-in mail leads back to the app with, after the site's verification.
    QString mailedLink(const QString &email);

    std::unique_ptr<StoreFixture> m_store;
    std::unique_ptr<StoreAccount> m_account;
    std::unique_ptr<NotificationCenter> m_notifications;
    std::unique_ptr<CheckoutService> m_checkout;
    std::unique_ptr<DeepLinkHandler> m_handler;
    int m_syncs = 0;
};

void DeepLinkHandlerTest::init()
{
    m_store = std::make_unique<StoreFixture>();
    m_account = std::make_unique<StoreAccount>(*m_store);
    m_notifications = std::make_unique<NotificationCenter>();
    m_checkout = std::make_unique<CheckoutService>(*m_account->web, *m_notifications);
    m_syncs = 0;
    // The sync callback is a coroutine that finishes at once. It exists so the tests can count how
    // often a library sync runs.
    m_handler = std::make_unique<DeepLinkHandler>(*m_account->auth, *m_checkout, [this]() -> QCoro::Task<> {
        ++m_syncs;
        co_return;
    }, *m_notifications);
}

void DeepLinkHandlerTest::cleanup()
{
    // Each object is destroyed before the ones it refers to: the handler first, then the service,
    // the account and the store.
    m_handler.reset();
    m_checkout.reset();
    m_account.reset();
    m_store.reset();
}

QString DeepLinkHandlerTest::mailedLink(const QString &email)
{
    // The one-time code is requested and waited for, and then the latest mail to that address is
    // read from the store's outbox.
    QCoro::waitFor(m_account->auth->sendOTP(email));
    const QJsonArray mails = m_store->send("GET", QStringLiteral("/__dev/outbox?email=") + email).array();
    const QUrl verify(mails.last().toObject().value(QStringLiteral("link")).toString());
    // Following the mail's verification link on the store returns a redirect, and its `Location`
    // header is the link the app would receive.
    const Answer answer = m_store->send("GET", verify.path() + u'?' + verify.query(QUrl::FullyEncoded));
    return QString::fromUtf8(answer.header("Location"));
}

void DeepLinkHandlerTest::linksByKind_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("logged"); // empty: nothing logged
    QTest::addColumn<bool>("checkout");
    // The rows show that the scheme is matched case-sensitively, while the host decides the kind.
    // An unknown host is logged and ignored, and a link with no usable host logs "?".
    QTest::newRow("checkout success") << "zarnova://checkout/success" << "deep link: checkout" << true;
    QTest::newRow("checkout alone") << "zarnova://checkout" << "deep link: checkout" << true;
    QTest::newRow("checkout with query") << "zarnova://checkout/anything?x=1#y" << "deep link: checkout" << true;
    QTest::newRow("scheme in other case") << "Zarnova://checkout/success" << "" << false;
    QTest::newRow("another scheme") << "https://checkout/success" << "" << false;
    QTest::newRow("no scheme") << "checkout/success" << "" << false;
    QTest::newRow("unknown host") << "zarnova://elsewhere/x" << "deep link: elsewhere" << false;
    // Hosts are case-insensitive: the URL parser lowers them before the handler sees them.
    QTest::newRow("host in other case") << "zarnova://Checkout" << "deep link: checkout" << true;
    QTest::newRow("no host") << "zarnova:///checkout" << "deep link: ?" << false;
    QTest::newRow("garbage after the scheme") << "zarnova:%%%garbage" << "deep link: ?" << false;
}

void DeepLinkHandlerTest::linksByKind()
{
    QFETCH(QString, link);
    QFETCH(QString, logged);
    QFETCH(bool, checkout);
    m_account->signIn(QStringLiteral("guest-buyer@example.com"));
    // A pending request exists before each link, so the tests can see whether a checkout link
    // clears it.
    QCoro::waitFor(m_checkout->subscribe(SubscriptionPlan::monthly));
    QVERIFY(m_checkout->pending());
    const int claimsBefore = m_account->requestCount(QStringLiteral("/api/claim-purchases"));
    QSignalSpy posted(m_notifications.get(), &NotificationCenter::posted);

    LogCapture log;
    m_handler->handle(link);
    QTest::qWait(300);

    // Only lines from the app's own log category are compared, so other categories' output does
    // not disturb the check.
    const QStringList appLines = log.lines().filter(QStringLiteral("com.quenby.zarnova.app"));
    if (logged.isEmpty())
        QCOMPARE(appLines, QStringList());
    else
        QCOMPARE(appLines, QStringList{QStringLiteral("com.quenby.zarnova.app [info] ") + logged});
    QCOMPARE(bool(m_checkout->pending()), !checkout);
    QCOMPARE(posted.size(), checkout ? 1 : 0);
    // `QTRY` is used because the claim and the sync run after `handle` returns, and each count is
    // taken against the value before the link.
    QTRY_COMPARE(m_account->requestCount(QStringLiteral("/api/claim-purchases")) - claimsBefore, checkout ? 1 : 0);
    QTRY_COMPARE(m_syncs, checkout ? 1 : 0);
    QVERIFY(!m_handler->lastError());
}

void DeepLinkHandlerTest::expiredSignInLinkWhileSignedOut()
{
    LogCapture log;
    QSignalSpy changed(m_handler.get(), &DeepLinkHandler::lastErrorChanged);
    m_handler->handle(QStringLiteral(
        "zarnova://auth#error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid+or+has+expired"));
    QTRY_COMPARE(changed.size(), 1);
    // The error is also read through the property, to match what a QML screen would see.
    QCOMPARE(m_handler->lastError(), DeepLinkHandler::signInLinkFailed);
    QCOMPARE(m_handler->property("lastError").toString(), DeepLinkHandler::signInLinkFailed);
    QVERIFY(!m_account->auth->isSignedIn());
    QVERIFY2(log.lines().contains(QStringLiteral("com.quenby.zarnova.app [info] deep link: auth")), qPrintable(log.lines().join(u'\n')));
    QVERIFY2(!log.lines().filter(QStringLiteral("com.quenby.zarnova.auth [error] sign-in link failed: ")).isEmpty(),
             qPrintable(log.lines().join(u'\n')));
    QCOMPARE(m_syncs, 0);

    // Clearing the error is synchronous and empties `lastError` straight away.
    m_handler->clearLastError();
    QVERIFY(!m_handler->lastError());
}

void DeepLinkHandlerTest::signInLinkFromTheMail()
{
    const QString link = mailedLink(QStringLiteral("linker@example.com"));
    QVERIFY2(link.startsWith(QStringLiteral("zarnova://auth")), qPrintable(link));
    QSignalSpy session(m_account->auth.get(), &AuthService::sessionChanged);
    m_handler->handle(link);
    // Sign-in finishes asynchronously, after `handle` returns.
    QTRY_VERIFY(m_account->auth->isSignedIn());
    QVERIFY(!m_handler->lastError());
}

void DeepLinkHandlerTest::signInLinkAlreadyUsedWhileSignedIn()
{
    const QString link = mailedLink(QStringLiteral("twice@example.com"));
    m_handler->handle(link);
    QTRY_VERIFY(m_account->auth->isSignedIn());

    // The same link again: its token is used up, but the session is still good.
    m_handler->handle(link);
    // A fixed wait gives a second, failing exchange time to report before the checks run. A
    // used-up token does not turn into an error while the session is still valid.
    QTest::qWait(500);
    QVERIFY(m_account->auth->isSignedIn());
    QVERIFY(!m_handler->lastError());
}

QTEST_GUILESS_MAIN(DeepLinkHandlerTest)
#include "DeepLinkHandlerTest.moc"
