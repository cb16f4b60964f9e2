#include "CrashTargets.h"
#include "ScratchFileSystem.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <random>
#include <signal.h>
#include <thread>

// Kills a writer of each file the application keeps at random moments and checks, after every
// kill, that the file is the old or a new version (or absent where that is allowed) and that
// the application's own code loads it. ZN_CRASH_KILLS sets the kills per file, ZN_CRASH_SEED
// the random moments. A thousand kills per file take longer than QtTest lets a test function run:
//   ZN_CRASH_KILLS=1000 QTEST_FUNCTION_TIMEOUT=3600000 build/tests/crash/CrashConsistencyTest
// The same writers also run on a full disk, which must leave each file as it was.
class CrashConsistencyTest : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileWriting_data()
    {
        QTest::addColumn<QString>("target");
        for (const QString &name : CrashTarget::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    void killedWhileWriting()
    {
        QFETCH(QString, target);
        const std::unique_ptr<CrashTarget> files = CrashTarget::named(target);
        const int kills = qEnvironmentVariableIsSet("ZN_CRASH_KILLS") ? qEnvironmentVariableIntValue("ZN_CRASH_KILLS") : 20;
        const quint32 seed = qEnvironmentVariableIsSet("ZN_CRASH_SEED") ? quint32(qEnvironmentVariableIntValue("ZN_CRASH_SEED"))
                                                                       : 20261213u;
        std::mt19937 random(seed ^ quint32(qHash(target)));
        // A kill comes at any moment of the writer's first few write cycles.
        std::uniform_int_distribution<qint64> delayMicroseconds(
            0, std::chrono::duration_cast<std::chrono::microseconds>(files->killWindow()).count());

        QTemporaryDir folder;
        QTemporaryDir logs;
        Inspection before = files->inspect(folder.path());
        QMap<QString, int> outcomes;
        int mixed = 0;
        int mostLeftovers = 0;
        for (int kill = 0; kill < kills; ++kill) {
            runAndKill(target, folder.path(), std::chrono::microseconds(delayMicroseconds(random)), logs);
            if (QTest::currentTestFailed())
                return;

            const Inspection after = files->inspect(folder.path());
            QVERIFY2(after.state != Inspection::State::torn,
                     qPrintable(QStringLiteral("after kill %1: %2").arg(kill + 1).arg(after.problem)));
            // Once a version is there, only a file the application may drop may go missing again.
            QVERIFY2(after.state != Inspection::State::absent || before.state == Inspection::State::absent
                         || target == QStringLiteral("preview cache"),
                     qPrintable(QStringLiteral("after kill %1 the file is gone").arg(kill + 1)));
            const QString outcome = after.state == Inspection::State::absent ? QStringLiteral("absent")
                : after.version == before.version                           ? QStringLiteral("old")
                                                                            : QStringLiteral("new");
            ++outcomes[outcome];
            mixed += after.mixed ? 1 : 0;
            mostLeftovers = std::max(mostLeftovers, after.leftovers);
            before = after;
        }
        qInfo("%s: %d kills: %d old, %d new, %d absent, 0 torn; %d of two versions; at most %d leftover temporary "
              "entries",
              qPrintable(target), kills, outcomes.value(QStringLiteral("old")), outcomes.value(QStringLiteral("new")),
              outcomes.value(QStringLiteral("absent")), mixed, mostLeftovers);
    }

    // With the disk full, every write fails: each file stays the version it was, never torn, and
    // the next start loads it.
    void writingOnAFullDisk_data() { killedWhileWriting_data(); }

    void writingOnAFullDisk()
    {
        QFETCH(QString, target);
        const std::unique_ptr<CrashTarget> files = CrashTarget::named(target);
        ScratchFileSystem disk(32 << 20);
        ZN_REQUIRE_SCRATCH(disk);
        const QString folder = disk.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(folder));
        QTemporaryDir logs;

        // A first version, written with room to spare.
        Inspection before;
        for (int attempt = 0; attempt < 20 && before.state != Inspection::State::complete; ++attempt) {
            runAndKill(target, folder, files->killWindow(), logs);
            if (QTest::currentTestFailed())
                return;
            before = files->inspect(folder);
        }
        QVERIFY2(before.state == Inspection::State::complete, qPrintable(before.problem));

        QVERIFY(disk.fill());
        for (int kill = 0; kill < 3; ++kill) {
            runAndKill(target, folder, 2 * files->killWindow(), logs);
            if (QTest::currentTestFailed())
                return;
            const Inspection after = files->inspect(folder);
            QVERIFY2(after.state != Inspection::State::torn,
                     qPrintable(QStringLiteral("after kill %1 on a full disk: %2").arg(kill + 1).arg(after.problem)));
            // A preview is dropped before it is fetched again; every other file must stay as it was.
            if (target != QStringLiteral("preview cache")) {
                QCOMPARE(int(after.state), int(Inspection::State::complete));
                QCOMPARE(after.version, before.version);
            }
        }
    }

private:
    // Starts the writer of `target` on `folder`, lets it write for `delay` once it is ready, and
    // kills it.
    static void runAndKill(const QString &target, const QString &folder, std::chrono::microseconds delay,
                           const QTemporaryDir &logs)
    {
        QProcess writer;
        writer.setStandardErrorFile(logs.filePath(QStringLiteral("writer.log")));
        writer.start(QStringLiteral(CRASH_WRITER_PATH), {target, folder});
        while (!writer.canReadLine()) {
            QVERIFY2(writer.waitForReadyRead(20000), qPrintable(QStringLiteral("the writer never got ready: ") + log(logs)));
        }
        QCOMPARE(writer.readLine(), QByteArray("ready\n"));
        std::this_thread::sleep_for(delay);
        QVERIFY2(writer.state() == QProcess::Running, qPrintable(QStringLiteral("the writer stopped: ") + log(logs)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(20000));
    }

    static QString log(const QTemporaryDir &logs)
    {
        QFile file(logs.filePath(QStringLiteral("writer.log")));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll().right(2000));
    }
};

QTEST_GUILESS_MAIN(CrashConsistencyTest)
#include "CrashConsistencyTest.moc"
