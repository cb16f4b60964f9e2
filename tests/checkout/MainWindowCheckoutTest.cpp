#include "AppAgainstStore.h"
#include "AppCommands.h"
#include "AppEnvironment.h"
#include "AuthService.h"
#include "CheckoutService.h"
#include "CheckoutSheetHost.h"
#include "DeepLinkHandler.h"
#include "NotificationCenter.h"
#include "PurchaseCompletion.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(ZarnovaPlugin)

// The composition root's services, the real main window and the real checkout helper against the
// local store: the helper shows the sheet for CheckoutService.pending, the app acts on how it
// ends, and the app's own process never loads the web engine.
class MainWindowCheckoutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void payingClosesTheSheetAndClaimsOnce();
    void closedSheetLeavesNoFollowUpAndNoHelper();
    void newerRequestReplacesTheSheet();
    void checkoutLinkClosesTheSheet();

private:
    // A guest's checkout page for the wallpaper `id`, which nobody has bought.
    QUrl guestCheckoutPage(const QString &id = QStringLiteral("w1"));
    // Pays such a page as its "Pay" button does: the page then sends the browser on to the
    // confirmation address. Each test pays for a wallpaper of its own.
    QUrl paidCheckoutPage(const QString &id);
    int claims();

    StoreFixture *m_store = nullptr;
    NotificationCenter m_notifications;
    std::unique_ptr<AppEnvironment> m_env;
    AppCommands m_commands;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<CheckoutSheetHost> m_sheet;
};

static StoreFixture *store = nullptr;

static int childProcesses()
{
    int children = 0;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        if (line.mid(line.lastIndexOf(')') + 2).split(' ').value(1) == self)
            ++children;
    }
    return children;
}

static bool webEngineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngine");
}

void MainWindowCheckoutTest::initTestCase()
{
    m_store = store;
    m_env = AppEnvironment::live(m_notifications);
    m_env->inject();
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AppCommands", &m_commands);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->load(QUrl(QStringLiteral("qrc:/Zarnova/MainWindow.qml")));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_sheet = std::make_unique<CheckoutSheetHost>(
        m_env->checkout(), [this] { m_env->purchaseCompletion().startFinishPurchase(); },
        CheckoutSheetHost::Helper{QStringLiteral(CHECKOUT_HELPER), {}}, std::chrono::milliseconds(1000));
    m_sheet->setParentWindow(m_window);
    // No checkout yet, so no helper.
    QCOMPARE(childProcesses(), 0);
    QVERIFY(!webEngineLoaded());

    // Signed in, so a confirmed purchase's claim reaches the store.
    QCoro::waitFor(m_env->auth().sendOTP(QStringLiteral("window@example.com")));
    const QJsonArray mails = m_store->send("GET", QStringLiteral("/__dev/outbox?email=window@example.com")).array();
    QCoro::waitFor(m_env->auth().verifyOTP(QStringLiteral("window@example.com"),
                                           mails.last().toObject().value(QStringLiteral("code")).toString()));
    QVERIFY(m_env->auth().isSignedIn());
}

void MainWindowCheckoutTest::cleanup()
{
    m_env->checkout().clearPending();
    QTRY_VERIFY(!m_sheet->isShowing());
    // Whatever a test did, the app itself never loaded the web engine.
    QVERIFY(!webEngineLoaded());
}

QUrl MainWindowCheckoutTest::guestCheckoutPage(const QString &id)
{
    const QByteArray body = R"({"items":[{"kind":"wallpaper","id":")" + id.toUtf8() + R"("}],"email":"window@example.com"})";
    const Answer answer = m_store->send("POST", QStringLiteral("/api/checkout"), body, {{"Content-Type", "application/json"}});
    const QUrl page(answer.object().value(QStringLiteral("url")).toString());
    if (page.isEmpty())
        qFatal("no checkout page for %s: %d", qPrintable(id), answer.status);
    return page;
}

QUrl MainWindowCheckoutTest::paidCheckoutPage(const QString &id)
{
    const QUrl page = guestCheckoutPage(id);
    m_store->send("POST", page.path() + QStringLiteral("/pay"));
    return page;
}

int MainWindowCheckoutTest::claims()
{
    return m_store->send("GET", QStringLiteral("/__dev/requests")).object().value(QStringLiteral("/api/claim-purchases")).toInt();
}

void MainWindowCheckoutTest::payingClosesTheSheetAndClaimsOnce()
{
    const int claimsBefore = claims();
    m_env->checkout().setPending(CheckoutRequest::make(paidCheckoutPage(QStringLiteral("w2")), CheckoutRequest::Kind::purchase));
    QTRY_VERIFY_WITH_TIMEOUT(m_sheet->isShowing(), 10000);
    QVERIFY(childProcesses() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_sheet->isShowing(), 30000);
    QVERIFY(!m_env->checkout().pending());
    QVERIFY(!m_env->checkout().lastError());
    QTRY_COMPARE_WITH_TIMEOUT(claims(), claimsBefore + 1, 10000);
    QTest::qWait(500);
    QCOMPARE(claims(), claimsBefore + 1);
}

void MainWindowCheckoutTest::closedSheetLeavesNoFollowUpAndNoHelper()
{
    const int claimsBefore = claims();
    m_env->checkout().setPending(CheckoutRequest::make(guestCheckoutPage(), CheckoutRequest::Kind::purchase));
    QTRY_VERIFY_WITH_TIMEOUT(m_sheet->isShowing(), 10000);
    QTest::qWait(500);
    m_env->checkout().clearPending();
    QTRY_VERIFY(!m_sheet->isShowing());
    QTest::qWait(500);
    QCOMPARE(claims(), claimsBefore);
    // The helper and every process of its web engine end soon after the sheet.
    QTRY_VERIFY_WITH_TIMEOUT(!m_sheet->isHelperRunning(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(childProcesses(), 0, 10000);
}

void MainWindowCheckoutTest::newerRequestReplacesTheSheet()
{
    const int claimsBefore = claims();
    m_env->checkout().setPending(CheckoutRequest::make(guestCheckoutPage(), CheckoutRequest::Kind::purchase));
    QTRY_VERIFY_WITH_TIMEOUT(m_sheet->isShowing(), 10000);
    // Only the newer page was paid: its sheet's success shows that it replaced the first.
    m_env->checkout().setPending(CheckoutRequest::make(paidCheckoutPage(QStringLiteral("w3")), CheckoutRequest::Kind::purchase));
    QTRY_VERIFY_WITH_TIMEOUT(!m_sheet->isShowing(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(claims(), claimsBefore + 1, 10000);
}

void MainWindowCheckoutTest::checkoutLinkClosesTheSheet()
{
    const int claimsBefore = claims();
    m_env->checkout().setPending(CheckoutRequest::make(guestCheckoutPage(), CheckoutRequest::Kind::purchase));
    QTRY_VERIFY_WITH_TIMEOUT(m_sheet->isShowing(), 10000);
    m_env->deepLinks().handle(QStringLiteral("zarnova://checkout/success"));
    QTRY_VERIFY(!m_sheet->isShowing());
    QTRY_COMPARE_WITH_TIMEOUT(claims(), claimsBefore + 1, 10000);
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    useTemporaryHome(home);
    QGuiApplication app(argc, argv);
    StoreFixture fixture;
    store = &fixture;
    useStore(fixture);
    MainWindowCheckoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowCheckoutTest.moc"
