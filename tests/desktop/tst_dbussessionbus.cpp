/*
 * Starts a private dbus-daemon, points the session bus at it and serves fake portal and
 * plasmashell objects on a second connection whose objects live on their own thread, so the real
 * backends, calling from the test thread, get answers while they block. Each test sets a fake's
 * fields under its mutex, runs a backend over a DBusSessionBus, then reads back what the fake
 * received or compares the error the backend returned. initTestCase must run before any test.
 * Tests that swap the registered portal put it back through a scope guard, so later tests find the
 * full portal again.
 */
#include "DBusSessionBus.h"
#include "PlasmaBackend.h"
#include "PortalBackend.h"
#include "PortalFallbackBackend.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Stands in for xdg-desktop-portal: answers SetWallpaperFile with a Request object and then its
// Response signal, as the real portal does.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Wallpaper")
    Q_PROPERTY(uint version READ version)
public:
    // Exported by ExportAllProperties in initTestCase, so the portal's version property reads 1
    // over the bus.
    uint version() const { return 1; }

    // The connection is kept to send the Response signal from the same connection that owns the
    // portal's service name.
    explicit FakePortal(const QDBusConnection &connection)
        : m_connection(connection)
    {
    }

    // Guards every field below: the slots run on the service thread while the test thread writes
    // the settings and reads the results.
    mutable QMutex mutex;
    bool silent = false;  // never answers the request
    // The code sent in the Response signal; the rows expect 0 to succeed, 1 to report a cancelled
    // change and 2 a denied one.
    uint response = 0;
    // The path the received descriptor resolves to, so comparing it with the test's file shows the
    // backend passed an open file of that path.
    QString receivedFile;
    QVariantMap receivedOptions;

public Q_SLOTS:
    // The trailing QDBusMessage parameter makes QtDBus hand over the incoming call, which gives
    // the caller's name; the first string argument is not used.
    QDBusObjectPath SetWallpaperFile(const QString &, const QDBusUnixFileDescriptor &file, const QVariantMap &options,
                                     const QDBusMessage &message)
    {
        QMutexLocker lock(&mutex);
        // Resolves the descriptor through its /proc/self/fd symlink, which names the file this
        // process now holds open.
        receivedFile = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(file.fileDescriptor()));
        receivedOptions = options;
        // The request path comes from the caller's unique name without its leading colon and with
        // dots as underscores, so ":1.42" becomes "1_42"; the caller's handle_token is appended
        // after a slash.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/')
                             + options.value(QStringLiteral("handle_token")).toString();
        // A targeted signal goes only to the calling connection, on the Request path just
        // returned, where the backend must already be listening.
        QDBusMessage signal = QDBusMessage::createTargetedSignal(message.service(), path,
                                                                 QStringLiteral("org.freedesktop.portal.Request"),
                                                                 QStringLiteral("Response"));
        // Response carries the code and an empty results map.
        signal << response << QVariantMap{};
        // After the method's reply, like the real portal.
        if (!silent)
            QMetaObject::invokeMethod(this, [this, signal] { m_connection.send(signal); }, Qt::QueuedConnection);
        // Returned as the method's reply; the queued send above runs later on the service thread's
        // loop, so the reply leaves first.
        return QDBusObjectPath(path);
    }

private:
    // Owned copy of the "services" connection handle.
    QDBusConnection m_connection;
};

// Stands in for plasmashell's scripting interface.
class FakePlasmaShell : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")
public:
    // Guards the two fields below between the service thread and the test thread.
    mutable QMutex mutex;
    bool widgetsLocked = false;
    QString lastScript;

public Q_SLOTS:
    // When widgets are locked, QDBusContext's error reply replaces the returned string; otherwise
    // "1\n" goes back, which the backend reads as the picture being set.
    QString evaluateScript(const QString &script)
    {
        QMutexLocker lock(&mutex);
        lastScript = script;
        if (widgetsLocked)
            sendErrorReply(QDBusError::Failed, QStringLiteral("Widgets are locked"));
        return QStringLiteral("1\n");
    }
};

// A portal service without a wallpaper backend (as with xdg-desktop-portal-wlr alone).
class FakeScreenshotPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
    Q_PROPERTY(uint version READ version)
public:
    // Answers a version query, but the object exports only properties, so no SetWallpaperFile
    // method is reachable on it.
    uint version() const { return 2; }
};

// How the portal name and object are arranged for one row of the fallback test.
enum class PortalState { offersWallpapers, absent, withoutWallpapers };

} // namespace

// Lets PortalState be a QTest data column.
Q_DECLARE_METATYPE(PortalState)

// The session bus for real: a private dbus-daemon, with the desktop services on their own
// connection and thread.
class DBusSessionBusTest : public QObject
{
    Q_OBJECT

    QProcess m_daemon;
    // Runs the event loop that dispatches the fakes' slots while the test thread blocks in a
    // backend call.
    QThread m_serviceThread;
    FakePortal *m_portal = nullptr;
    FakePlasmaShell *m_plasma = nullptr;
    FakeScreenshotPortal *m_screenshotPortal = nullptr;
    const Display m_display{QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), true};
    // Holds the picture files the portal tests create; every name is made inside it.
    QTemporaryDir m_folder;

private Q_SLOTS:
    void initTestCase()
    {
        // --print-address=1 writes the bus address to standard output, read by readLine below;
        // PRIVATE_BUS_CONFIG comes from the build.
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--config-file=" PRIVATE_BUS_CONFIG, "--nofork", "--print-address=1"});
        // A daemon that cannot start skips the whole case rather than failing it.
        if (!m_daemon.waitForStarted())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_daemon.waitForReadyRead(10000));
        const QByteArray address = m_daemon.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Must be set before the first QDBusConnection::sessionBus() call, so both the app's
        // connection and the one below reach the private daemon.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // Qt dispatches what the session bus receives once the main thread has run its event loop,
        // as in the app.
        QCoreApplication::processEvents();

        // A second, named connection, so the fakes are a different peer from the session-bus
        // connection the backends use.
        QDBusConnection services = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("services"));
        QVERIFY(services.isConnected());
        m_portal = new FakePortal(services);
        m_plasma = new FakePlasmaShell;
        m_screenshotPortal = new FakeScreenshotPortal;
        // The objects are moved before the thread starts and before they are registered, so their
        // slots run on the service thread from the first call.
        m_portal->moveToThread(&m_serviceThread);
        m_plasma->moveToThread(&m_serviceThread);
        m_screenshotPortal->moveToThread(&m_serviceThread);
        m_serviceThread.start();
        // The portal exports both its slots and its version property.
        QVERIFY(services.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QVERIFY(services.registerObject(QStringLiteral("/PlasmaShell"), m_plasma, QDBusConnection::ExportAllSlots));
        // The names are claimed after the objects are registered, so a caller that finds a name
        // also finds its object.
        QVERIFY(services.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        QVERIFY(services.registerService(QStringLiteral("org.kde.plasmashell")));
    }

    void cleanupTestCase()
    {
        // The thread stops first, so no slot is running on an object when it is deleted.
        m_serviceThread.quit();
        m_serviceThread.wait();
        delete m_portal;
        delete m_plasma;
        delete m_screenshotPortal;
        // The connection closes before the daemon is terminated.
        QDBusConnection::disconnectFromBus(QStringLiteral("services"));
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    void portalAnswersThroughItsRequest_data()
    {
        QTest::addColumn<uint>("response");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("done") << 0u << std::optional<QString>();
        QTest::newRow("cancelled") << 1u << std::optional<QString>(QStringLiteral("the wallpaper change was cancelled"));
        QTest::newRow("denied") << 2u << std::optional<QString>(QStringLiteral("the desktop portal denied the wallpaper change"));
    }
    // Runs the portal backend end to end over the private bus and checks both the mapped result
    // and the options the fake saw.
    void portalAnswersThroughItsRequest()
    {
        QFETCH(uint, response);
        QFETCH(std::optional<QString>, error);
        {
            QMutexLocker lock(&m_portal->mutex);
            m_portal->response = response;
        }
        // An apostrophe, double quotes and a non-ASCII letter in the name show that the file
        // reaches the portal intact as an open descriptor.
        const QString file = m_folder.filePath(QString::fromUtf8("it's a \"Café\".jpg"));
        QFile picture(file);
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();

        PortalBackend portal(std::make_shared<DBusSessionBus>());
        QCOMPARE(portal.setPicture(m_display, file), error);

        QMutexLocker lock(&m_portal->mutex);
        QCOMPARE(m_portal->receivedFile, file);
        QCOMPARE(m_portal->receivedOptions.value("set-on").toString(), "background");
        QCOMPARE(m_portal->receivedOptions.value("show-preview").toBool(), false);
        // The token the backend chose also names the request path the fake signals on.
        QVERIFY(m_portal->receivedOptions.value("handle_token").toString().startsWith("zarnova"));
    }

    // On a desktop we have no way of our own to set, only a portal that offers wallpapers may set
    // the picture; otherwise the failure names the desktop.
    void unknownDesktopUsesAWallpaperPortalOrSaysItCannot_data()
    {
        QTest::addColumn<PortalState>("portal");
        QTest::newRow("a portal that sets wallpapers") << PortalState::offersWallpapers;
        QTest::newRow("no portal") << PortalState::absent;
        QTest::newRow("a portal without a wallpaper backend") << PortalState::withoutWallpapers;
    }
    // Uses the backend named Hyprland, checked against each portal arrangement.
    void unknownDesktopUsesAWallpaperPortalOrSaysItCannot()
    {
        QFETCH(PortalState, portal);
        {
            QMutexLocker lock(&m_portal->mutex);
            // Cleared so an empty receivedFile proves the portal was never asked in the failing
            // rows.
            m_portal->response = 0;
            m_portal->receivedFile.clear();
        }
        // Looks up the "services" connection opened in initTestCase by its name.
        QDBusConnection services(QStringLiteral("services"));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
        if (portal == PortalState::absent)
            QVERIFY(services.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop")));
        if (portal == PortalState::withoutWallpapers) {
            services.unregisterObject(path);
            // The screenshot-only object takes the portal's path, so the service exists but has no
            // wallpaper interface.
            QVERIFY(services.registerObject(path, m_screenshotPortal, QDBusConnection::ExportAllProperties));
        }
        // Restores the path and name even when a check returns early, so later tests reach the
        // full portal.
        const auto restorePortal = qScopeGuard([&] {
            services.unregisterObject(path);
            services.registerObject(path, m_portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
            services.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        });
        const QString file = m_folder.filePath(QStringLiteral("hyprland.jpg"));
        QFile picture(file);
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();

        PortalFallbackBackend hyprland(QStringLiteral("Hyprland"), std::make_shared<DBusSessionBus>());
        const std::optional<QString> error = hyprland.setPicture(m_display, file);

        QMutexLocker lock(&m_portal->mutex);
        if (portal == PortalState::offersWallpapers) {
            QCOMPARE(error, std::nullopt);
            QCOMPARE(m_portal->receivedFile, file);
        } else {
            QVERIFY(error);
            // The error starts with a fixed sentence naming the desktop and also names the file
            // the user asked for.
            QVERIFY2(error->startsWith(QStringLiteral("Zarnova can't set the wallpaper on Hyprland yet.")), qPrintable(*error));
            QVERIFY(error->contains(file));
            QCOMPARE(m_portal->receivedFile, QString());
        }
    }

    // Waiting for the portal runs no event loop in the waiting thread (nothing queued for it
    // runs meanwhile), and a portal that never answers ends in a failure that says so.
    void portalWaitRunsNoEventLoopAndEnds_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("answers") << false << std::optional<QString>();
        QTest::newRow("never answers") << true << std::optional<QString>(QStringLiteral("the desktop portal did not answer within 1 s"));
    }
    // Checks that the wait for Response neither runs queued work on this thread nor outlasts its
    // limit.
    void portalWaitRunsNoEventLoopAndEnds()
    {
        QFETCH(bool, silent);
        QFETCH(std::optional<QString>, error);
        {
            QMutexLocker lock(&m_portal->mutex);
            m_portal->response = 0;
            m_portal->silent = silent;
        }
        // Resets silent on every exit, so later tests get answers again.
        const auto speak = qScopeGuard([&] {
            QMutexLocker lock(&m_portal->mutex);
            m_portal->silent = false;
        });
        const QString file = m_folder.filePath(QStringLiteral("wait.jpg"));
        QFile picture(file);
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();

        bool queuedWorkRan = false;
        // Queued to this thread, so it runs only if an event loop here processes events.
        QMetaObject::invokeMethod(this, [&] { queuedWorkRan = true; }, Qt::QueuedConnection);
        // The expected error in the silent row names 1 s, the second duration given here.
        PortalBackend portal(std::make_shared<DBusSessionBus>(std::chrono::seconds(10), std::chrono::seconds(1)));
        QCOMPARE(portal.setPicture(m_display, file), error);
        // Still false after the call, so the wait ran no event loop on this thread; the
        // processEvents call below then shows the queued work was there to run.
        QVERIFY(!queuedWorkRan);
        QCoreApplication::processEvents();
        QVERIFY(queuedWorkRan);
    }

    void plasmaScriptsArriveAndRefusalsComeBack_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("set") << false << std::optional<QString>();
        QTest::newRow("widgets locked") << true
                                        << std::optional<QString>(QStringLiteral("KDE Plasma refused the wallpaper: Widgets are locked"));
    }
    // Compares the script that reached the fake with PlasmaBackend::setScript for the same display
    // and file, so the bus passes it unchanged.
    void plasmaScriptsArriveAndRefusalsComeBack()
    {
        QFETCH(bool, locked);
        QFETCH(std::optional<QString>, error);
        {
            QMutexLocker lock(&m_plasma->mutex);
            m_plasma->widgetsLocked = locked;
        }
        PlasmaBackend plasma(std::make_shared<DBusSessionBus>());
        // A path with a space goes through the real bus.
        QCOMPARE(plasma.setPicture(m_display, QStringLiteral("/home/ana/a b.jpg")), error);
        QMutexLocker lock(&m_plasma->mutex);
        QCOMPARE(m_plasma->lastScript, PlasmaBackend::setScript(m_display, QStringLiteral("/home/ana/a b.jpg")));
    }

    // The engine applies to all Spaces on a background thread; its fallback reaches the portal there.
    void portalFromABackgroundThread()
    {
        {
            QMutexLocker lock(&m_portal->mutex);
            m_portal->response = 0;
        }
        const QString file = m_folder.filePath(QStringLiteral("thread.jpg"));
        QFile picture(file);
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();
        // Starts as an error, so a thread that never ran the lambda fails the comparison.
        std::optional<QString> error = QStringLiteral("not run");
        std::unique_ptr<QThread> thread(QThread::create([&] {
            PortalBackend portal(std::make_shared<DBusSessionBus>());
            error = portal.setPicture(m_display, file);
        }));
        thread->start();
        // Bounds the wait at 30 s, so a hang fails the test instead of blocking it.
        QVERIFY(thread->wait(QDeadlineTimer(30000)));
        QCOMPARE(error, std::nullopt);
    }

    // hasService finds the name claimed in initTestCase and not an unregistered one.
    void knowsWhichServicesRun()
    {
        DBusSessionBus bus;
        QVERIFY(bus.hasService(QStringLiteral("org.kde.plasmashell")));
        QVERIFY(!bus.hasService(QStringLiteral("org.example.NotRunning")));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(DBusSessionBusTest)
#include "tst_dbussessionbus.moc"
