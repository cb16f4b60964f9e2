#include "AwaitTask.h"
#include "SecretServiceSessionStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
const QString key = QStringLiteral("sb-zarnovalocalstoredev-auth-token");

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
        const QString folder = dir.filePath(QStringLiteral("not/yet/there"));
        FileSessionStorage storage(folder);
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

    void withoutSecretServiceTheFileIsUsed()
    {
        if (SecretServiceSessionStorage::secretServiceAnswers())
            QSKIP("a Secret Service answers on this session bus");
        QTemporaryDir dir;
        const auto chosen = SecretServiceSessionStorage::forDesktop(QStringLiteral("com.quenby.zarnova.test"), dir.path());
        QCOMPARE(chosen->description(), QStringLiteral("file in ") + dir.path());
    }

    void secretServiceFailureFallsBackToTheFile()
    {
        if (SecretServiceSessionStorage::secretServiceAnswers())
            QSKIP("a Secret Service answers on this session bus");
        QTemporaryDir dir;
        SecretServiceSessionStorage storage(QStringLiteral("com.quenby.zarnova.test"), FileSessionStorage(dir.path()));
        await(storage.write(key, "session"));
        QVERIFY(storage.description().startsWith(QStringLiteral("file in ")));
        QCOMPARE(await(storage.read(key)), QByteArray("session"));
        QCOMPARE(mode(FileSessionStorage(dir.path()).pathFor(key)), 0600u);
        await(storage.remove(key));
        QCOMPARE(await(storage.read(key)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SessionStorageTest)
#include "SessionStorageTest.moc"
