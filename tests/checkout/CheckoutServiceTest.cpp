/*
 * Tests the checkout service's three flows against a local store: buying cart items, subscribing
 * to a plan, and opening the subscription portal. It also checks the sentences the service turns
 * failures into. Each test signs an account in or leaves it signed out, builds a service over that
 * account's web client, and drives one flow to its end through `run`. The service is then read
 * through `isWorking`, `pending` and `lastError`, and resyncs are counted by spying on the
 * notification center. A flow that fails throws and leaves an earlier pending request untouched,
 * while a flow that succeeds replaces it.
 */
#include "APIError.h"
#include "CheckoutService.h"
#include "NotificationCenter.h"
#include "StoreAccount.h"
#include "TransportError.h"

#include <QSignalSpy>
#include <QTest>

// The three flows against the local store's web API, and the failure sentences.
class CheckoutServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void friendlySentences_data();
    void friendlySentences();

    void checkoutPublishesAPurchaseRequest();
    void samePageTwiceMakesTwoRequests();
    void membershipConflictResyncsTheLibrary();
    void ownedConflictResyncsTheLibrary();
    void subscriberOnlyItemPostsNothing();
    void serverErrorKeepsThePendingRequest();
    void timeOutKeepsThePendingRequest();
    void manageSubscriptionSignedOutSendsNothing();
    void billingPortalIsNoPurchase();
    void screensStartTheFlowsByName();

private:
    struct Run
    {
        std::optional<QString> thrown;
    };
    // Runs a flow to its end; the thrown error's description, if any.
    static std::optional<QString> run(QCoro::Task<> flow);
    static CartItem wallpaper(const QString &id);
    static CartItem pack(const QString &id);
};

// The flow is awaited from a second coroutine so that its exception can be caught and turned into
// text. `finished` is set only after the try block, so once it reads true, `thrown` is final.
std::optional<QString> CheckoutServiceTest::run(QCoro::Task<> flow)
{
    // Awaited from a coroutine of our own, as the screens do, and the loop spun until it ends.
    std::optional<QString> thrown;
    bool finished = false;
    const auto await = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(flow);
        } catch (const std::exception &error) {
            thrown = QString::fromUtf8(error.what());
        }
        finished = true;
    };
    await();
    // Spinning the event loop lets the flow's network replies arrive. After 30 seconds the wait
    // gives up and returns whatever `thrown` holds at that point.
    QTest::qWaitFor([&] { return finished; }, 30000);
    return thrown;
}

CartItem CheckoutServiceTest::wallpaper(const QString &id)
{
    CartItem item;
    item.kind = PurchaseKind::wallpaper;
    item.id = id;
    return item;
}

// A pack line is built as a wallpaper line and then has its kind switched, so both helpers share
// the id handling.
CartItem CheckoutServiceTest::pack(const QString &id)
{
    CartItem item = wallpaper(id);
    item.kind = PurchaseKind::pack;
    return item;
}

// The rows pin down the matching order. An `email_required` code wins even on a 401, and `owned`
// counts only when it is quoted. "already own" counts only in lower case, and a 409 with no known
// text means an active subscription. Anything else becomes the generic sentence with the status,
// including -1 for a reply that carries no URL.
void CheckoutServiceTest::friendlySentences_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("email required wins over 401") << 401 << R"({"code":"email_required"})" << "Add an email (or sign in) to check out.";
    QTest::newRow("401") << 401 << R"({"code":"invalid_session"})" << "Please sign in to continue.";
    QTest::newRow("owned, quoted") << 409 << R"({"code":"owned"})" << "You already own one of these items.";
    QTest::newRow("owned, unquoted does not count") << 400 << R"(owned)" << "Checkout failed (400). Please try again.";
    QTest::newRow("already own") << 400 << "you already own it" << "You already own one of these items.";
    QTest::newRow("Already Own, other case") << 400 << "Already Own" << "Checkout failed (400). Please try again.";
    QTest::newRow("subscriber only") << 403 << R"({"code":"subscriber_only"})" << "That item is for subscribers this month.";
    QTest::newRow("409 with no known text") << 409 << R"({"code":"already_subscribed"})" << "You already have an active subscription.";
    QTest::newRow("500 empty") << 500 << "" << "Checkout failed (500). Please try again.";
    QTest::newRow("no url in the answer") << -1 << APIError::noURLInResponse << "Checkout failed (-1). Please try again.";
}

void CheckoutServiceTest::friendlySentences()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, sentence);
    QCOMPARE(CheckoutService::friendly(APIError(status, body)), sentence);
}

// The first check covers transport failures, which get the connection sentence rather than a
// status.
void CheckoutServiceTest::checkoutPublishesAPurchaseRequest()
{
    // Not an APIError: no network, time-out, unreadable answer.
    QCOMPARE(CheckoutService::friendly(TransportError(QNetworkReply::HostNotFoundError, QStringLiteral("Host not found"))),
             QStringLiteral("Couldn't reach checkout. Check your connection and try again."));

    StoreFixture store;
    StoreAccount account(store);
    account.signIn(QStringLiteral("buyer@example.com"));
    NotificationCenter notifications;
    CheckoutService checkout(*account.web, notifications);
    QSignalSpy working(&checkout, &CheckoutService::isWorkingChanged);
    QSignalSpy pending(&checkout, &CheckoutService::pendingChanged);

    auto flow = checkout.checkout({wallpaper(QStringLiteral("w1")), wallpaper(QStringLiteral("w2"))}, std::nullopt);
    // `isWorking` is already true before the flow is awaited, so the flow sets it as soon as it is
    // called.
    QVERIFY(checkout.isWorking());
    QVERIFY(!checkout.pending());
    QCOMPARE(run(std::move(flow)), std::nullopt);
    QVERIFY(!checkout.isWorking());
    // Two working changes are expected, on at the start and off at the end. Only one pending
    // change is expected, because the request is set once when the URL arrives.
    QCOMPARE(working.size(), 2);
    QCOMPARE(pending.size(), 1);
    QVERIFY(checkout.pending());
    QVERIFY(checkout.pending()->isPurchase);
    // The pending request's URL must lead to the store's own checkout page for this purchase.
    QVERIFY(checkout.pending()->url.toString().startsWith(store.url(QStringLiteral("/checkout/"))));
    QVERIFY(!checkout.lastError());
    // QML sees the request through the property.
    const QVariant value = checkout.property("pending");
    QCOMPARE(value.value<CheckoutRequest>(), *checkout.pending());
}

void CheckoutServiceTest::samePageTwiceMakesTwoRequests()
{
    StoreFixture store;
    StoreAccount account(store);
    account.signIn(QStringLiteral("buyer@example.com"));
    NotificationCenter notifications;
    CheckoutService checkout(*account.web, notifications);
    QCOMPARE(run(checkout.subscribe(SubscriptionPlan::monthly)), std::nullopt);
    const CheckoutRequest first = *checkout.pending();
    // Replaced, not queued: the newer page is the one to show.
    QCOMPARE(run(checkout.subscribe(SubscriptionPlan::monthly)), std::nullopt);
    // A fresh id is enough to tell the two requests apart, even though both point to the same kind
    // of page.
    QVERIFY(checkout.pending()->id != first.id);

    // `make` gives each request its own id even for an identical URL and kind, which is why the
    // second subscribe above counts as a change.
    const CheckoutRequest a = CheckoutRequest::make(first.url, CheckoutRequest::Kind::purchase);
    const CheckoutRequest b = CheckoutRequest::make(first.url, CheckoutRequest::Kind::purchase);
    QVERIFY(a.id != b.id);
    QCOMPARE(a.url, b.url);
}

void CheckoutServiceTest::membershipConflictResyncsTheLibrary()
{
    StoreFixture store;
    StoreAccount account(store);
    account.signIn(QStringLiteral("member@example.com"));
    NotificationCenter notifications;
    CheckoutService checkout(*account.web, notifications);
    QCOMPARE(run(checkout.subscribe(SubscriptionPlan::yearly)), std::nullopt);
    // Paying the first page makes the membership active, so the second subscribe below meets a 409
    // conflict.
    account.pay(checkout.pending()->url);
    const CheckoutRequest before = *checkout.pending();

    QSignalSpy posted(&notifications, &NotificationCenter::posted);
    const std::optional<QString> thrown = run(checkout.subscribe(SubscriptionPlan::monthly));
    // The thrown text keeps the raw status, while `lastError` holds the friendly sentence.
    QVERIFY(thrown && thrown->contains(QStringLiteral("409")));
    QCOMPARE(checkout.lastError(), QStringLiteral("You already have an active subscription."));
    QCOMPARE(posted.size(), 1);
    // A conflict posts exactly one library resync, because the server's record of what the account
    // owns differs from what the client assumed.
    QCOMPARE(posted.at(0).at(0).toString(), QStringLiteral("zn.shouldResyncLibrary"));
    QCOMPARE(checkout.pending(), before);
    QVERIFY(!checkout.isWorking());

    // The next flow starts with the sentence cleared.
    auto next = checkout.manageSubscription();
    QVERIFY(!checkout.lastError());
    QCOMPARE(run(std::move(next)), std::nullopt);
}

void CheckoutServiceTest::ownedConflictResyncsTheLibrary()
{
    StoreFixture store;
    StoreAccount account(store);
    account.signIn(QStringLiteral("owner@example.com"));
    NotificationCenter notifications;
    CheckoutService checkout(*account.web, notifications);
    QCOMPARE(run(checkout.checkout({wallpaper(QStringLiteral("w1"))}, std::nullopt)), std::nullopt);
    // Once `w1` is paid, a new cart that repeats it fails as already owned, even though `w2` in
    // the same cart is new.
    account.pay(checkout.pending()->url);

    QSignalSpy posted(&notifications, &NotificationCenter::posted);
    QVERIFY(run(checkout.checkout({wallpaper(QStringLiteral("w2")), wallpaper(QStringLiteral("w1"))}, std::nullopt)));
    QCOMPARE(checkout.lastError(), QStringLiteral("You already own one of these items."));
    QCOMPARE(posted.size(), 1);
}

void CheckoutServiceTest::subscriberOnlyItemPostsNothing()
{
    StoreFixture store;
    StoreAccount account(store);
    account.signIn(QStringLiteral("buyer@example.com"));
    NotificationCenter notifications;
    CheckoutService checkout(*account.web, notifications);
    QSignalSpy posted(&notifications, &NotificationCenter::posted);
    // A pack that is only for subscribers is refused with a 403. Nothing is resynced and no
    // request is set, because there was none before.
    QVERIFY(run(checkout.checkout({pack(QStringLiteral("m-this"))}, std::nullopt)));
    QCOMPARE(checkout.lastError(), QStringLiteral("That item is for subscribers this month."));
    QCOMPARE(posted.size(), 0);
    QVERIFY(!checkout.pending());
}

void CheckoutServiceTest::serverErrorKeepsThePendingRequest()
{
    StoreFixture store;
    StoreAccount account(store);
    NotificationCenter notifications;
    CheckoutService checkout(*account.web, notifications);
    // Signed out, checkout still goes ahead when a guest e-mail is given.
    QCOMPARE(run(checkout.checkout({wallpaper(QStringLiteral("w1"))}, QStringLiteral("guest@example.com"))), std::nullopt);
    const CheckoutRequest before = *checkout.pending();

    // The fault makes the store answer every request under `/api/checkout` with a 500 and an empty
    // body.
    account.injectFault({{"prefix", "/api/checkout"}, {"kind", "status"}, {"status", 500}, {"body", ""}});
    QVERIFY(run(checkout.checkout({wallpaper(QStringLiteral("w2"))}, QStringLiteral("guest@example.com"))));
    QCOMPARE(checkout.lastError(), QStringLiteral("Checkout failed (500). Please try again."));
    QCOMPARE(checkout.pending(), before);

    // Signed out without an e-mail: refused before any request.
    QVERIFY(run(checkout.checkout({wallpaper(QStringLiteral("w2"))}, std::nullopt)));
    QCOMPARE(checkout.lastError(), QStringLiteral("Please sign in to continue."));
}

void CheckoutServiceTest::timeOutKeepsThePendingRequest()
{
    StoreFixture store;
    // The store delays its answer by 5000 ms, far past both limits of 300 and 600 ms. The request
    // is therefore abandoned as a transport failure and produces the connection sentence, not a
    // status.
    StoreAccount account(store, HttpTimeouts{std::chrono::milliseconds(300), std::chrono::milliseconds(600)});
    account.signIn(QStringLiteral("buyer@example.com"));
    NotificationCenter notifications;
    CheckoutService checkout(*account.web, notifications);
    QCOMPARE(run(checkout.checkout({wallpaper(QStringLiteral("w1"))}, std::nullopt)), std::nullopt);
    const CheckoutRequest before = *checkout.pending();

    account.injectFault({{"prefix", "/api/checkout"}, {"kind", "delay"}, {"delay_ms", 5000}});
    QVERIFY(run(checkout.checkout({wallpaper(QStringLiteral("w2"))}, std::nullopt)));
    QCOMPARE(checkout.lastError(), QStringLiteral("Couldn't reach checkout. Check your connection and try again."));
    QCOMPARE(checkout.pending(), before);
    QVERIFY(!checkout.isWorking());
}

void CheckoutServiceTest::manageSubscriptionSignedOutSendsNothing()
{
    StoreFixture store;
    StoreAccount account(store);
    NotificationCenter notifications;
    CheckoutService checkout(*account.web, notifications);
    QVERIFY(run(checkout.manageSubscription()));
    QCOMPARE(checkout.lastError(), QStringLiteral("Please sign in to continue."));
    // Signed out, the portal is never contacted, so the store counts zero requests on its portal
    // path.
    QCOMPARE(account.requestCount(QStringLiteral("/api/portal")), 0);
}

void CheckoutServiceTest::billingPortalIsNoPurchase()
{
    StoreFixture store;
    StoreAccount account(store);
    account.signIn(QStringLiteral("member@example.com"));
    NotificationCenter notifications;
    CheckoutService checkout(*account.web, notifications);
    QCOMPARE(run(checkout.subscribe(SubscriptionPlan::monthly)), std::nullopt);
    account.pay(checkout.pending()->url);
    QCOMPARE(run(checkout.manageSubscription()), std::nullopt);
    // The portal request replaces the purchase request and is marked as no purchase, which the
    // sheet uses to choose its title.
    QVERIFY(!checkout.pending()->isPurchase);
    QVERIFY(checkout.pending()->url.path().startsWith(QStringLiteral("/portal/")));
}

QTEST_GUILESS_MAIN(CheckoutServiceTest)
#include "CheckoutServiceTest.moc"

void CheckoutServiceTest::screensStartTheFlowsByName()
{
    // As QML calls them: through the meta-object, with cart lines as maps and plans as text.
    StoreFixture store;
    // Unlike the flows above, the `start…` methods return nothing awaitable, so each effect is
    // waited for with a `QTRY` macro.
    StoreAccount account(store);
    account.signIn(QStringLiteral("buyer@example.com"));
    NotificationCenter notifications;
    CheckoutService checkout(*account.web, notifications);

    // The second line has only an unknown kind, yet the checkout still produces a pending purchase
    // with no error.
    const QVariantList lines{wallpaper(QStringLiteral("w1")).toJson().toVariantMap(), QVariantMap{{"kind", "poster"}}};
    // An empty e-mail string is passed, as a screen would pass it for a signed-in buyer.
    QVERIFY(QMetaObject::invokeMethod(&checkout, "startCheckout", Q_ARG(QVariantList, lines), Q_ARG(QString, QString())));
    QTRY_VERIFY(checkout.pending());
    QVERIFY(checkout.pending()->isPurchase);
    QVERIFY(!checkout.lastError());

    // An unknown plan name sends no request and leaves the service idle, checked straight after
    // the call.
    QVERIFY(QMetaObject::invokeMethod(&checkout, "startSubscribe", Q_ARG(QString, QStringLiteral("weekly"))));
    QVERIFY(!checkout.isWorking());
    QCOMPARE(account.requestCount(QStringLiteral("/api/subscribe")), 0);
    QVERIFY(QMetaObject::invokeMethod(&checkout, "startSubscribe", Q_ARG(QString, QStringLiteral("yearly"))));
    QTRY_COMPARE(account.requestCount(QStringLiteral("/api/subscribe")), 1);
    QTRY_VERIFY(!checkout.isWorking());

    QVERIFY(QMetaObject::invokeMethod(&checkout, "startManageSubscription"));
    QTRY_VERIFY(!checkout.isWorking());
    QCOMPARE(account.requestCount(QStringLiteral("/api/portal")), 1);
}
