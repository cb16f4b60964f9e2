/*
 * Drives AppDelegate against a private message bus that one test owns; the second constructor
 * argument takes the session-side connection and the third the system-side one. A connection built
 * from an empty name is not connected, and the tests use it for whichever bus a case does without.
 * Each test checks the log lines written during launch, or counts NotificationCenter posts caused
 * by PrepareForSleep signals.
 */
#include "AppDelegate.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

// Runs the delegate against a private message bus that the test owns, standing in for both
// the session bus and the system bus.
class AppDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void declinedWithoutNotificationServer();
    void grantedWhenNotificationServerRuns();
    void wakePostsResync();
    void silentWithoutBuses();

private:
    // Each call passes a distinct name, so every role in a test gets its own connection to the
    // same private bus.
    QDBusConnection connect(const QString &name) { return m_bus.connect(name); }

    PrivateBus m_bus;
};

void AppDelegateTest::initTestCase()
{
    // Every test needs the bus, so a daemon that fails to start skips the whole class rather than
    // failing it.
    if (!m_bus.start())
        QSKIP("dbus-daemon cannot be started");
}

void AppDelegateTest::declinedWithoutNotificationServer()
{
    NotificationCenter notifications;
    // No connection owns org.freedesktop.Notifications here, so launch is expected to log exactly
    // one info line saying permission was declined.
    AppDelegate delegate(notifications, connect(QStringLiteral("declined")), QDBusConnection(QString()));
    LogCapture log;
    delegate.applicationDidFinishLaunching();
    QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.app [info] notification permission declined")});
}

void AppDelegateTest::grantedWhenNotificationServerRuns()
{
    QDBusConnection server = connect(QStringLiteral("server"));
    // Owning the well-known name from a second connection makes a notification server appear
    // present; registration fails if the name is already owned.
    QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

    NotificationCenter notifications;
    AppDelegate delegate(notifications, connect(QStringLiteral("granted")), QDBusConnection(QString()));
    LogCapture log;
    delegate.applicationDidFinishLaunching();
    QCOMPARE(log.lines(), QStringList());

    // The bus lives for the whole class, so the name is released to keep later tests from seeing a
    // server.
    server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
}

void AppDelegateTest::wakePostsResync()
{
    QDBusConnection logind = connect(QStringLiteral("logind"));
    // Owning the login1 name makes this connection the sender of PrepareForSleep, as the real
    // login manager would be.
    QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    NotificationCenter notifications;
    AppDelegate delegate(notifications, QDBusConnection(QString()), connect(QStringLiteral("system")));
    delegate.applicationDidFinishLaunching();
    // The spy is created after launch, so it counts only posts caused by the signals below.
    QSignalSpy posted(&notifications, &NotificationCenter::posted);

    auto prepareForSleep = [&](bool start) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        // The boolean argument is true when going to sleep and false on waking.
        signal << start;
        QVERIFY(logind.send(signal));
    };
    prepareForSleep(true);
    prepareForSleep(false);
    // QTRY_COMPARE keeps the event loop running until the signals have crossed the bus; one sleep
    // and wake pair yields exactly one post.
    QTRY_COMPARE(posted.size(), 1);
    QCOMPARE(posted.at(0).at(0).toString(), QStringLiteral("zn.shouldResyncLibrary"));

    prepareForSleep(true);
    prepareForSleep(false);
    // A second pair yields a second post, so the subscription still holds after the first wake.
    QTRY_COMPARE(posted.size(), 2);
}

void AppDelegateTest::silentWithoutBuses()
{
    NotificationCenter notifications;
    // With neither connection usable, launch and a direct didWake are expected to log nothing.
    AppDelegate delegate(notifications, QDBusConnection(QString()), QDBusConnection(QString()));
    LogCapture log;
    delegate.applicationDidFinishLaunching();
    delegate.didWake();
    QCOMPARE(log.lines(), QStringList());
}

QTEST_GUILESS_MAIN(AppDelegateTest)
#include "AppDelegateTest.moc"
