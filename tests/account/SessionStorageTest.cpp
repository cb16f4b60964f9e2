/*
 * Tests the session stores against real temporary folders: FileSessionStorage alone, and
 * SecretServiceSessionStorage wrapped around one as its fallback. Each test drives the
 * asynchronous read, write and remove calls through await, then inspects the folder directly for
 * file names, permission bits and leftovers. The Secret Service tests branch on description(),
 * because what they observe depends on whether this machine's session bus offers a keyring that
 * accepts the value.
 */
#include "AwaitTask.h"
#include "SecretServiceSessionStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
const QString key = QStringLiteral("sb-zarnovalocalstoredev-auth-token");

// Permission bits of the file at path, or 0 when stat fails, so a missing file can never pass a
// comparison against 0600.
unsigned mode(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}
}

class SessionStorageTest : public QObject
{
    Q_OBJECT

private slots:
    void fileIsPrivateAndReplacedWhole()
    {
        QTemporaryDir dir;
        // The nested folder does not exist yet, so the first write has to create it.
        const QString folder = dir.filePath(QStringLiteral("not/yet/there"));
        FileSessionStorage storage(folder);
        // Before any write, reading the key yields no value rather than an empty one.
        QCOMPARE(await(storage.read(key)), std::nullopt);
        await(storage.write(key, "first"));
        await(storage.write(key, "second"));
        QCOMPARE(await(storage.read(key)), QByteArray("second"));
        QCOMPARE(mode(storage.pathFor(key)), 0600u);
        // Nothing half-written left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{key + QStringLiteral(".json")});
        await(storage.remove(key));
        QCOMPARE(await(storage.read(key)), std::nullopt);
    }

    // What a write killed before its rename left: gone with the next write, and with a sign-out.
    void orphanedTemporaryFilesAreRemoved()
    {
        QTemporaryDir dir;
        FileSessionStorage storage(dir.path());
        auto leaveOrphan = [&] {
            // The dot-prefixed name makes this look like a temporary file from an interrupted
            // write, which the store is expected to sweep away.
            QFile orphan(dir.filePath(QStringLiteral(".session-Ab12Cd")));
            QVERIFY(orphan.open(QIODevice::WriteOnly));
            orphan.write("{\"refresh_token\":\"old\"}");
        };
        leaveOrphan();
        await(storage.write(key, "new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{key + QStringLiteral(".json")});
        leaveOrphan();
        await(storage.remove(key));
        // After remove, both the session file and the orphan are gone, leaving the folder empty.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void withoutSecretServiceTheFileIsUsed()
    {
        // forDesktop would pick the Secret Service when one answers, so this check only means
        // something without one.
        if (SecretServiceSessionStorage::secretServiceAnswers())
            QSKIP("a Secret Service answers on this session bus");
        QTemporaryDir dir;
        const auto chosen = SecretServiceSessionStorage::forDesktop(QStringLiteral("com.quenby.zarnova.test"), dir.path());
        QCOMPARE(chosen->description(), QStringLiteral("file in ") + dir.path());
    }

    // Whatever this machine offers: an unlocked Secret Service keeps the value (nothing on disk);
    // none, or one that refuses (a locked keyring with no one to unlock it), leaves it in the
    // private file. Run under dbus-run-session with `gnome-keyring-daemon --unlock` to see the first.
    void secretServiceOrItsFallbackKeepsTheSession()
    {
        QTemporaryDir dir;
        // The fallback file store shares the temporary folder with the separate FileSessionStorage
        // built below, so both resolve the same path.
        SecretServiceSessionStorage storage(QStringLiteral("com.quenby.zarnova.test"), FileSessionStorage(dir.path()));
        await(storage.write(key, "session"));
        QCOMPARE(await(storage.read(key)), QByteArray("session"));
        const QString path = FileSessionStorage(dir.path()).pathFor(key);
        // The description names the backend that actually took the value, which decides what
        // should be on disk.
        if (storage.description().startsWith(QStringLiteral("Secret Service")))
            QVERIFY(!QFile::exists(path));
        else
            QCOMPARE(mode(path), 0600u);
        await(storage.remove(key));
        QCOMPARE(await(storage.read(key)), std::nullopt);
    }

    void valueLeftInTheFileMovesIntoTheSecretService()
    {
        QTemporaryDir dir;
        // writeNow stores the value synchronously, standing in for a file left by a previous
        // session.
        FileSessionStorage(dir.path()).writeNow(key, "from an earlier run");
        SecretServiceSessionStorage storage(QStringLiteral("com.quenby.zarnova.test"), FileSessionStorage(dir.path()));
        // The read must find the file's value even though the Secret Service has never held it.
        QCOMPARE(await(storage.read(key)), QByteArray("from an earlier run"));
        // With a working Secret Service, the read also moves the value out of the file.
        if (storage.description().startsWith(QStringLiteral("Secret Service")))
            QVERIFY(!QFile::exists(FileSessionStorage(dir.path()).pathFor(key)));
        await(storage.remove(key));
        QCOMPARE(await(storage.read(key)), std::nullopt);
    }
};

// No GUI is needed, so the test runs under a plain core application.
QTEST_GUILESS_MAIN(SessionStorageTest)
#include "SessionStorageTest.moc"
