#include "AppAgainstStore.h"
#include "AppCommands.h"
#include "AppEnvironment.h"
#include "AuthService.h"
#include "AwaitTask.h"
#include "CheckoutService.h"
#include "DeepLinkHandler.h"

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
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(ZarnovaPlugin)

// The composition root's services and the real main window against the local store: the
// window shows the checkout sheet for CheckoutService.pending and acts on how it ends.
class MainWindowCheckoutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void payingClosesTheSheetAndClaimsOnce();
    void doneClosesTheSheetWithoutFollowUp();
    void newerRequestReplacesTheSheet();
    void checkoutLinkClosesTheSheet();

private:
    QQuickWindow *sheet() const;
    QQuickItem *webView() const;
    QUrl guestCheckoutPage();
    int claims();

    StoreFixture *m_store = nullptr;
    std::unique_ptr<AppEnvironment> m_env;
    AppCommands m_commands;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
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

void MainWindowCheckoutTest::initTestCase()
{
    m_store = store;
    m_env = AppEnvironment::live();
    m_env->inject();
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AppCommands", &m_commands);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->load(QUrl(QStringLiteral("qrc:/Zarnova/MainWindow.qml")));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // No checkout yet, so no browser engine: this process has started no helper.
    QCOMPARE(childProcesses(), 0);

    // Signed in, so a confirmed purchase's claim reaches the store.
    await(m_env->auth().sendOTP(QStringLiteral("window@example.com")));
    const QJsonArray mails = m_store->send("GET", QStringLiteral("/__dev/outbox?email=window@example.com")).array();
    await(m_env->auth().verifyOTP(QStringLiteral("window@example.com"),
                                           mails.last().toObject().value(QStringLiteral("code")).toString()));
    QVERIFY(m_env->auth().isSignedIn());
}

void MainWindowCheckoutTest::cleanup()
{
    m_env->checkout().clearPending();
    QTRY_VERIFY(!sheet());
}

QQuickWindow *MainWindowCheckoutTest::sheet() const
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->title() == QStringLiteral("Secure Checkout"))
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

QQuickItem *MainWindowCheckoutTest::webView() const
{
    QList<QQuickItem *> queue{sheet()->contentItem()};
    while (!queue.isEmpty()) {
        QQuickItem *next = queue.takeFirst();
        if (next->objectName() == QStringLiteral("checkoutWebView"))
            return next;
        queue << next->childItems();
    }
    return nullptr;
}

QUrl MainWindowCheckoutTest::guestCheckoutPage()
{
    const Answer answer = m_store->send("POST", QStringLiteral("/api/checkout"),
                                        R"({"items":[{"kind":"wallpaper","id":"w2"}],"email":"window@example.com"})",
                                        {{"Content-Type", "application/json"}});
    return QUrl(answer.object().value(QStringLiteral("url")).toString());
}

int MainWindowCheckoutTest::claims()
{
    return m_store->send("GET", QStringLiteral("/__dev/requests")).object().value(QStringLiteral("/api/claim-purchases")).toInt();
}

void MainWindowCheckoutTest::payingClosesTheSheetAndClaimsOnce()
{
    const int claimsBefore = claims();
    m_env->checkout().setPending(CheckoutRequest::make(guestCheckoutPage(), CheckoutRequest::Kind::purchase));
    QTRY_VERIFY_WITH_TIMEOUT(sheet(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!sheet()->property("isLoading").toBool(), 30000);
    QVERIFY(childProcesses() > 0);
    QVERIFY(QMetaObject::invokeMethod(webView(), "runJavaScript",
                                      Q_ARG(QString, QStringLiteral("document.getElementById('pay').click()"))));
    QTRY_VERIFY_WITH_TIMEOUT(!sheet(), 30000);
    QVERIFY(!m_env->checkout().pending());
    QTRY_COMPARE_WITH_TIMEOUT(claims(), claimsBefore + 1, 10000);
    QTest::qWait(500);
    QCOMPARE(claims(), claimsBefore + 1);
}

void MainWindowCheckoutTest::doneClosesTheSheetWithoutFollowUp()
{
    const int claimsBefore = claims();
    m_env->checkout().setPending(CheckoutRequest::make(guestCheckoutPage(), CheckoutRequest::Kind::purchase));
    QTRY_VERIFY_WITH_TIMEOUT(sheet(), 10000);
    QTest::keyClick(sheet(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet());
    QVERIFY(!m_env->checkout().pending());
    QTest::qWait(500);
    QCOMPARE(claims(), claimsBefore);
}

void MainWindowCheckoutTest::newerRequestReplacesTheSheet()
{
    const QUrl first = guestCheckoutPage();
    m_env->checkout().setPending(CheckoutRequest::make(first, CheckoutRequest::Kind::purchase));
    QTRY_VERIFY_WITH_TIMEOUT(sheet(), 10000);
    QQuickWindow *firstSheet = sheet();
    const QUrl second = guestCheckoutPage();
    m_env->checkout().setPending(CheckoutRequest::make(second, CheckoutRequest::Kind::purchase));
    QTRY_VERIFY_WITH_TIMEOUT(sheet() && sheet() != firstSheet, 10000);
    QCOMPARE(sheet()->property("request").toMap().value(QStringLiteral("url")).toUrl(), second);
}

void MainWindowCheckoutTest::checkoutLinkClosesTheSheet()
{
    const int claimsBefore = claims();
    m_env->checkout().setPending(CheckoutRequest::make(guestCheckoutPage(), CheckoutRequest::Kind::purchase));
    QTRY_VERIFY_WITH_TIMEOUT(sheet(), 10000);
    m_env->deepLinks().handle(QStringLiteral("zarnova://checkout/success"));
    QTRY_VERIFY(!sheet());
    QTRY_COMPARE_WITH_TIMEOUT(claims(), claimsBefore + 1, 10000);
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    useTemporaryHome(home);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    StoreFixture fixture;
    store = &fixture;
    useStore(fixture);
    MainWindowCheckoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowCheckoutTest.moc"
