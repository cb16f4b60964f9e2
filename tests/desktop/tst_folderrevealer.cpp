/*
 * Tests FolderRevealer against a dbus-daemon started only for this test case. initTestCase points
 * DBUS_SESSION_BUS_ADDRESS at that daemon and exports FakeFileManager on a second, named
 * connection, served from its own thread. The revealer's calls on the default session bus can
 * reach that object. The well-known file manager name is only claimed inside
 * fileManagerShowsTheFolderSelected, and nothing releases it. The parent-folder test therefore
 * depends on running before that test, in declaration order.
 */
#include "DBusSessionBus.h"
#include "FolderRevealer.h"

#include <QDBusConnection>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Stands in for the desktop's file manager.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Guards `shown`, which ShowItems writes on the service thread while the test thread reads it.
    mutable QMutex mutex;
    QStringList shown;

public Q_SLOTS:
    // The second argument is ignored; only the URIs are recorded.
    void ShowItems(const QStringList &uris, const QString &)
    {
        QMutexLocker lock(&mutex);
        shown << uris;
    }
};

}

// Revealing a wallpaper's folder on a private session bus: through the file manager when one
// answers, otherwise by opening the folder's parent.
class FolderRevealerTest : public QObject
{
    Q_OBJECT

    QProcess m_daemon;
    QThread m_serviceThread;
    FakeFileManager *m_fileManager = nullptr;
    QTemporaryDir m_home;

    // The test never creates this folder; only its parent is expected to appear.
    QString folder() const { return m_home.filePath(QStringLiteral("Wallpapers/dunes at dusk")); }

private Q_SLOTS:
    void initTestCase()
    {
        // --print-address=1 writes the bus address to stdout, read below; PRIVATE_BUS_CONFIG comes
        // from the build.
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--config-file=" PRIVATE_BUS_CONFIG, "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_daemon.waitForReadyRead(10000));
        const QByteArray address = m_daemon.readLine().trimmed();
        // Must be set before the first sessionBus() call, since Qt reads the address when it
        // creates the default connection.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QDBusConnection services = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("services"));
        QVERIFY(services.isConnected());
        m_fileManager = new FakeFileManager;
        // Moved to its own thread so ShowItems runs there, not on the test thread that calls
        // reveal.
        m_fileManager->moveToThread(&m_serviceThread);
        m_serviceThread.start();
        QVERIFY(services.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), m_fileManager,
                                        QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        // The thread is stopped before the object living on it is deleted.
        m_serviceThread.quit();
        m_serviceThread.wait();
        delete m_fileManager;
        QDBusConnection::disconnectFromBus(QStringLiteral("services"));
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    void noFileManagerOpensTheParent_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<RevealMethod>("method");
        QTest::newRow("parent opened") << true << RevealMethod::parentFolder;
        QTest::newRow("nothing opens it") << false << RevealMethod::failed;
    }

    void noFileManagerOpensTheParent()
    {
        QFETCH(bool, opens);
        QFETCH(RevealMethod, method);
        DBusSessionBus bus;
        QList<QUrl> opened;
        // Records each URL and returns the row's success flag, which chooses parentFolder or
        // failed.
        FolderRevealer revealer(bus, [&](const QUrl &url) {
            opened << url;
            return opens;
        });
        QCOMPARE(revealer.reveal(folder()), method);
        // Only the parent is opened, exactly once, not the folder itself.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(m_home.filePath(QStringLiteral("Wallpapers")))});
        // The folder is named whether or not it was downloaded; its parent is made so it can open.
        QVERIFY(QFileInfo(m_home.filePath(QStringLiteral("Wallpapers"))).isDir());
    }

    void fileManagerShowsTheFolderSelected()
    {
        // Claiming the well-known name makes a file manager answer from here on.
        QVERIFY(QDBusConnection(QStringLiteral("services")).registerService(QStringLiteral("org.freedesktop.FileManager1")));
        DBusSessionBus bus;
        int opened = 0;
        // Counts opener calls so the test can prove the fallback was skipped.
        FolderRevealer revealer(bus, [&](const QUrl &) { return ++opened > 0; });
        QCOMPARE(revealer.reveal(folder()), RevealMethod::fileManager);
        QCOMPARE(opened, 0);
        QMutexLocker lock(&m_fileManager->mutex);
        // The file manager receives the folder itself as a file URL.
        QCOMPARE(m_fileManager->shown, QStringList{QUrl::fromLocalFile(folder()).toString()});
    }
};

QTEST_GUILESS_MAIN(FolderRevealerTest)
#include "tst_folderrevealer.moc"
