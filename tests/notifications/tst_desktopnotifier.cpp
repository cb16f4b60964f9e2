/*
 * Runs DesktopNotifier against a FakeNotificationServer on a private bus, which starts once for
 * all tests, and checks what reaches the server. It also posts on a bus where nobody owns the
 * notifications name, and on a connection to no bus at all, where posting must simply come to
 * nothing. Each test opens named connections from m_bus. The first test releases the service name
 * at its end, so the server connection no longer offers a server afterwards.
 */
#include "DesktopNotifier.h"
#include "FakeNotificationServer.h"
#include "PrivateBus.h"

#include <QTest>

// Posts to a notification server on a private bus, and to a bus where none runs.
class DesktopNotifierTest : public QObject
{
    Q_OBJECT

private slots:
    // Every test needs the daemon, so a failed start stops the whole case here.
    void initTestCase() { QVERIFY2(m_bus.start(), "dbus-daemon did not start"); }

    void postsWithTheApplicationsIdentity()
    {
        FakeNotificationServer server;
        QVERIFY(server.registerOn(m_bus.connect(QStringLiteral("server"))));
        // Both icon and desktop-entry hint below come from the same string here, so this test
        // cannot tell which of the last two identity fields feeds which.
        DesktopNotifier notifier(m_bus.connect(QStringLiteral("app")),
                                 {QStringLiteral("Zarnova"), QStringLiteral("com.quenby.zarnova"),
                                  QStringLiteral("com.quenby.zarnova")});

        notifier.post(QStringLiteral("Zarnova"), QStringLiteral("2 new wallpapers added to your library."));

        // Spins the event loop until the asynchronous D-Bus call has reached the server, failing
        // after the macro's default timeout.
        QTRY_COMPARE(server.shown.size(), 1);
        const FakeNotificationServer::Shown shown = server.shown.first();
        QCOMPARE(shown.appName, QStringLiteral("Zarnova"));
        QCOMPARE(shown.icon, QStringLiteral("com.quenby.zarnova"));
        QCOMPARE(shown.summary, QStringLiteral("Zarnova"));
        QCOMPARE(shown.body, QStringLiteral("2 new wallpapers added to your library."));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.quenby.zarnova"));
        // A fresh post replaces no earlier notification, so the id it names is 0.
        QCOMPARE(shown.replacesId, 0u);
        m_bus.connect(QStringLiteral("server")).unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }

    void quietWithoutServerOrBus()
    {
        // This connection is live, but no one on the bus owns org.freedesktop.Notifications.
        DesktopNotifier onBus(m_bus.connect(QStringLiteral("lonely")), {QStringLiteral("Zarnova"), {}, {}});
        onBus.post(QStringLiteral("Zarnova"), QStringLiteral("body"));
        // A connection built from an empty name refers to no registered connection, so it is not
        // connected to any bus.
        DesktopNotifier noBus(QDBusConnection(QString()), {QStringLiteral("Zarnova"), {}, {}});
        noBus.post(QStringLiteral("Zarnova"), QStringLiteral("body"));
        QTest::qWait(50);  // an answer, if any, would arrive now: nothing may crash or throw
    }

private:
    PrivateBus m_bus;
};

QTEST_GUILESS_MAIN(DesktopNotifierTest)
#include "tst_desktopnotifier.moc"
