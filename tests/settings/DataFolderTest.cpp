#include "DataFolder.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The data folder is made at start; when it cannot be, the notice and one log line say why.
class DataFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void folderThatCannotBeMadeIsToldOnce_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        // A file where a folder belongs stops even root.
        QTest::newRow("a file in place of the folder") << "share/Zarnova" << "share/Zarnova" << "Not a directory";
        QTest::newRow("a file in place of a parent") << "share" << "share/Zarnova" << "Not a directory";
    }
    void folderThatCannotBeMadeIsToldOnce()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(QFileInfo(home.filePath(blocker)).path()));
        QFile file(home.filePath(blocker));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        LogCapture log;
        const DataFolder data(home.filePath(folder));
        QVERIFY(!data.isUsable());
        QCOMPARE(data.property("notice").toString(), DataFolder::noticeText.arg(home.filePath(folder), reason));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.app [error] data folder unusable, keeping "
                                                         "everything in memory: %1: %2")
                                              .arg(home.filePath(folder), reason)});
    }

    void usableFolderIsMadeSilently()
    {
        QTemporaryDir home;
        LogCapture log;
        const DataFolder data(home.filePath(QStringLiteral("share/Zarnova")));
        QVERIFY(data.isUsable());
        QCOMPARE(data.notice(), QString());
        QVERIFY(QFileInfo(home.filePath(QStringLiteral("share/Zarnova"))).isDir());
        QVERIFY(log.lines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(DataFolderTest)
#include "DataFolderTest.moc"
