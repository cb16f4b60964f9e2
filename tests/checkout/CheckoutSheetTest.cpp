/*
 * Tests the QML checkout sheet with the real web engine, loading pages from a local store. Each
 * test creates the sheet window from its QML file, giving it a request with a URL and a purchase
 * flag. The test then watches the window's `isLoading`, `loadFailure` and `attempt` properties and
 * its `finish(bool)` signal. Pages are driven by running JavaScript in the web view, found by
 * object name in the visual tree. Success is detected by the confirmation-path rule that the
 * navigation policy tests check. A custom `main` sets up the web engine before the application
 * exists.
 */
#include "CheckoutNavigationPolicy.h"
#include "StoreFixture.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <memory>

// The app's QML modules are linked in statically, so their plugins must be imported for the engine
// to find the types.
Q_IMPORT_QML_PLUGIN(ZarnovaPlugin)
Q_IMPORT_QML_PLUGIN(Zarnova_CheckoutPlugin)

// The checkout sheet with the real web engine against the local store's site.
class CheckoutSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void payingFinishesOnceWithSuccess();
    void billingPortalIsTitledManageSubscription();
    void loadFailureShowsThePanelAndTryAgainRecovers();
    void escapeFinishesWithoutSuccessWhileLoading();

private:
    struct Sheet
    {
        std::unique_ptr<QQuickWindow> window;
        std::unique_ptr<QSignalSpy> finished;
    };
    Sheet open(const QString &url, bool isPurchase);
    static QQuickItem *webView(const Sheet &sheet) { return item(sheet, QStringLiteral("checkoutWebView")); }
    static QQuickItem *item(const Sheet &sheet, const QString &objectName);
    static void runScript(QQuickItem *view, const QString &script);

    QQmlEngine m_engine;
};

void CheckoutSheetTest::initTestCase()
{
    // The sheet reaches the navigation policy as a QML singleton. The engine owns the instance it
    // receives from this factory.
    qmlRegisterSingletonType<CheckoutNavigationPolicy>("Zarnova.Services", 1, 0, "CheckoutNavigationPolicy",
                                                       [](QQmlEngine *, QJSEngine *) { return new CheckoutNavigationPolicy; });
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

CheckoutSheetTest::Sheet CheckoutSheetTest::open(const QString &url, bool isPurchase)
{
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/Zarnova/Checkout/CheckoutSheet.qml")));
    const QVariantMap request{{QStringLiteral("url"), QUrl(url)}, {QStringLiteral("isPurchase"), isPurchase}};
    Sheet sheet;
    // The request is set as an initial property, so the sheet has it from the moment it is
    // created.
    sheet.window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties({{QStringLiteral("request"), request}})));
    if (!sheet.window)
        qFatal("sheet: %s", qPrintable(component.errorString()));
    // The spy uses the string form of `SIGNAL` because `finish` is declared in QML and has no C++
    // member to point to.
    sheet.finished = std::make_unique<QSignalSpy>(sheet.window.get(), SIGNAL(finish(bool)));
    sheet.window->show();
    return sheet;
}

// Searches the visual tree: a Repeater's items are not QObject children of anything above it.
QQuickItem *CheckoutSheetTest::item(const Sheet &sheet, const QString &objectName)
{
    // The search goes breadth first over `childItems`, returning the first item with the name, or
    // null if none has it.
    QList<QQuickItem *> queue{sheet.window->contentItem()};
    while (!queue.isEmpty()) {
        QQuickItem *next = queue.takeFirst();
        if (next->objectName() == objectName)
            return next;
        queue << next->childItems();
    }
    return nullptr;
}

void CheckoutSheetTest::runScript(QQuickItem *view, const QString &script)
{
    // `QVERIFY` fails the test only if the call cannot be made. The script's own result is not
    // checked.
    QVERIFY(QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, script)));
}

void CheckoutSheetTest::payingFinishesOnceWithSuccess()
{
    StoreFixture store;
    // A guest checkout is created directly on the store API, to get a real checkout page to load.
    const Answer checkout = store.send("POST", QStringLiteral("/api/checkout"),
                                       R"({"items":[{"kind":"wallpaper","id":"w1"}],"email":"guest@example.com"})",
                                       {{"Content-Type", "application/json"}});
    QCOMPARE(checkout.status, 200);
    const QString url = checkout.object().value(QStringLiteral("url")).toString();

    Sheet sheet = open(url, true);
    QCOMPARE(sheet.window->title(), QStringLiteral("Secure Checkout"));
    // A purchase request gets the secure-checkout title and a fixed 540 by 720 size.
    QCOMPARE(sheet.window->size(), QSize(540, 720));
    // Loading starts as soon as the window is shown.
    QVERIFY(sheet.window->property("isLoading").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.window->property("isLoading").toBool(), 30000);
    QCOMPARE(sheet.window->property("loadFailure").toString(), QString());
    QQuickItem *view = webView(sheet);
    QVERIFY(view);
    // The site's cookies outlive the sheet: the default profile keeps them on disk.
    const QObject *profile = view->property("profile").value<QObject *>();
    QVERIFY(profile);
    // `offTheRecord` being false means the default, disk-backed profile is in use.
    QCOMPARE(profile->property("offTheRecord").toBool(), false);
    QVERIFY(!view->property("finished").toBool());

    runScript(view, QStringLiteral("document.getElementById('pay').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(sheet.finished->size(), 1, 30000);
    QCOMPARE(sheet.finished->at(0).at(0).toBool(), true);
    QVERIFY(view->property("finished").toBool());
    // The confirmation page itself was never shown.
    QVERIFY(!view->property("url").toUrl().path().contains(QStringLiteral("/purchase/confirmed")));

    // Reaching the confirmation address again (the paid checkout redirects there) reports nothing more.
    view->setProperty("url", QUrl(url));
    // 1.5 s gives the reload and its redirect time to happen before the count is checked again.
    QTest::qWait(1500);
    QCOMPARE(sheet.finished->size(), 1);
}

void CheckoutSheetTest::billingPortalIsTitledManageSubscription()
{
    StoreFixture store;
    // With the purchase flag false, the title changes even though the page is the store's home.
    Sheet sheet = open(store.url(QStringLiteral("/")), false);
    QCOMPARE(sheet.window->title(), QStringLiteral("Manage Subscription"));
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.window->property("isLoading").toBool(), 30000);

    // Success is caught the same way on the portal, on any host and below any prefix.
    runScript(webView(sheet), QStringLiteral("location.href = 'http://elsewhere.invalid/en/purchase/confirmed/receipt'"));
    QTRY_COMPARE_WITH_TIMEOUT(sheet.finished->size(), 1, 30000);
    QCOMPARE(sheet.finished->at(0).at(0).toBool(), true);
    QCOMPARE(sheet.window->property("loadFailure").toString(), QString());
}

void CheckoutSheetTest::loadFailureShowsThePanelAndTryAgainRecovers()
{
    QTemporaryDir data;
    quint16 port = 0;
    {
        // Starting and destroying a store inside this block leaves a port with nothing listening
        // on it, so the first load fails.
        StoreFixture stopped;
        port = QUrl(stopped.url(QStringLiteral("/"))).port();
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/license").arg(port);
    Sheet sheet = open(url, true);
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.window->property("loadFailure").toString().isEmpty(), 30000);
    const QString failure = sheet.window->property("loadFailure").toString();
    // The failure text is the connection sentence followed by the engine's reason in parentheses.
    // The failure message is printed if the check fails.
    QVERIFY2(failure.startsWith(QStringLiteral("Check your connection and try again. (")) && failure.endsWith(u')'),
             qPrintable(failure));
    QVERIFY(!sheet.window->property("isLoading").toBool());
    auto *panel = item(sheet, QStringLiteral("failurePanel"));
    QVERIFY(panel && panel->isVisible());
    QQuickItem *failedView = webView(sheet);

    StoreOptions options;
    options.dataDir = data.path();
    options.port = port;
    options.printMail = false;
    options.seedCatalog = seedTestCatalog;
    // The store is restarted on the same port, with its data in a temporary folder, so that Try
    // Again can succeed.
    LocalStore restarted(options);
    QString error;
    QVERIFY2(restarted.start(&error), qPrintable(error));

    auto *tryAgain = item(sheet, QStringLiteral("tryAgain"));
    QVERIFY(tryAgain);
    // Emitting `clicked` directly acts like a press without needing input events.
    QVERIFY(QMetaObject::invokeMethod(tryAgain, "clicked"));
    // The retry takes effect at once: loading starts, the panel hides and `attempt` counts 1, all
    // before any page answers.
    QVERIFY(sheet.window->property("isLoading").toBool());
    QVERIFY(!panel->isVisible());
    QCOMPARE(sheet.window->property("attempt").toInt(), 1);
    // Each attempt builds a new web view, so the old pointer must give way to a different one.
    QTRY_VERIFY_WITH_TIMEOUT(webView(sheet) && webView(sheet) != failedView, 10000);
    QVERIFY(!webView(sheet)->property("finished").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.window->property("isLoading").toBool(), 30000);
    QCOMPARE(sheet.window->property("loadFailure").toString(), QString());
    // Recovering from a failure does not finish the sheet.
    QCOMPARE(sheet.finished->size(), 0);
}

void CheckoutSheetTest::escapeFinishesWithoutSuccessWhileLoading()
{
    // A server that accepts and never answers keeps the page loading.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // The page is pointed at the silent server's port, so it stays loading.
    Sheet sheet = open(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()), true);
    QVERIFY(QTest::qWaitForWindowExposed(sheet.window.get()));
    QTest::qWait(300);
    QVERIFY(sheet.window->property("isLoading").toBool());
    QTest::keyClick(sheet.window.get(), Qt::Key_Escape);
    // Escape finishes the sheet at once, as a plain count with no waiting, and reports no success.
    QCOMPARE(sheet.finished->size(), 1);
    QCOMPARE(sheet.finished->at(0).at(0).toBool(), false);
    // Done after that reports nothing more.
    QTest::keyClick(sheet.window.get(), Qt::Key_Escape);
    QCOMPARE(sheet.finished->size(), 1);
}

// A custom `main` replaces `QTEST_MAIN` because the web engine must be set up in a fixed order.
int main(int argc, char *argv[])
{
    // The profile's data goes to a test location, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    // `QtWebEngineQuick::initialize` must run before the `QGuiApplication` is constructed, as Qt
    // WebEngine requires.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    CheckoutSheetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CheckoutSheetTest.moc"
