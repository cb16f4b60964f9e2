/*
 * Exercises StorageUsage, which reports the size of downloaded originals, a text for that size,
 * and whether removal is possible; it is built from a measure coroutine and a purge callback. The
 * tests drive it with Shelf, a fake measure that counts its readings and returns whatever byte
 * count it holds when it runs, while their purge callbacks change that count or throw. The flow
 * checked is this: nothing is measured until refreshed() is awaited; removedDownloadedOriginals()
 * runs the purge and then measures again, even after a throw; and a reading that finishes late
 * does not overwrite a newer one.
 */
#include "AwaitTask.h"
#include "FileSystemError.h"
#include "LogCapture.h"
#include "StorageUsage.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

// A door a measurement waits behind until the test opens it.
class Gate : public QObject
{
    Q_OBJECT
signals:
    // Emitted only by the test; a measurement that co_awaits it stays suspended until then.
    void opened();
};

// The storage tab's size and "Remove Downloaded Originals".
class StorageUsageTest : public QObject
{
    Q_OBJECT

private slots:
    void zeroUntilRead();
    void readsTheSize();
    void removingReadsTheSizeAgain();
    void failedPurgeIsLoggedAndStillReadsTheSize_data();
    void failedPurgeIsLoggedAndStillReadsTheSize();
    void laterReadingWins();
};

namespace {

// Measurements that answer the bytes on the shelf at the time they are asked.
struct Shelf {
    // The count the next reading returns; purge callbacks change it to mimic files being removed.
    qint64 bytes = 0;
    // Incremented each time a measurement body starts, so tests can count how often StorageUsage
    // measured.
    int readings = 0;
    StorageUsage::Measure measure()
    {
        // The lambda captures this, so the Shelf must outlive the StorageUsage. Because it reads
        // bytes when it runs rather than when measure() is called, it sees any change a purge
        // makes.
        return [this]() -> QCoro::Task<qint64> {
            ++readings;
            co_return bytes;
        };
    }
};

}

void StorageUsageTest::zeroUntilRead()
{
    Shelf shelf{4'200'000};
    StorageUsage usage(shelf.measure(), [] {});
    // Construction does not measure, so size stays 0 and removal stays off until a reading
    // completes.
    QCOMPARE(usage.size(), 0);
    QCOMPARE(usage.sizeText(), QStringLiteral("Zero KB"));
    QVERIFY(!usage.canRemove());
    QCOMPARE(shelf.readings, 0);
}

void StorageUsageTest::readsTheSize()
{
    Shelf shelf{4'200'000};
    StorageUsage usage(shelf.measure(), [] {});
    QSignalSpy changes(&usage, &StorageUsage::sizeChanged);
    await(usage.refreshed());
    QCOMPARE(usage.size(), 4'200'000);
    QVERIFY(usage.canRemove());
    // One reading moves the size from 0 to 4,200,000, which emits exactly one change.
    QCOMPARE(changes.count(), 1);
}

void StorageUsageTest::removingReadsTheSizeAgain()
{
    Shelf shelf{4'200'000};
    // The purge empties the shelf, so the reading after it must see 0.
    StorageUsage usage(shelf.measure(), [&shelf] { shelf.bytes = 0; });
    await(usage.refreshed());
    await(usage.removedDownloadedOriginals());
    QCOMPARE(usage.size(), 0);
    QVERIFY(!usage.canRemove());
    // There are two readings: the first refresh and the one that follows the removal.
    QCOMPARE(shelf.readings, 2);
}

void StorageUsageTest::failedPurgeIsLoggedAndStillReadsTheSize_data()
{
    QTest::addColumn<bool>("fileSystemError");
    QTest::addColumn<QString>("line");
    // Both rows expect the same log format, "purge failed: " followed by the message the purge
    // threw, whether it came from FileSystemError or from std::runtime_error.
    QTest::newRow("folder not made again")
        << true
        << QStringLiteral("com.quenby.zarnova.downloads [error] purge failed: Permission denied");
    QTest::newRow("any other failure")
        << false << QStringLiteral("com.quenby.zarnova.downloads [error] purge failed: disk gone");
}

void StorageUsageTest::failedPurgeIsLoggedAndStillReadsTheSize()
{
    QFETCH(bool, fileSystemError);
    // Half of the originals went before the purge failed.
    Shelf shelf{4'200'000};
    StorageUsage usage(shelf.measure(), [&shelf, fileSystemError] {
        // The count drops before the throw, so the reading taken after the failure shows the half
        // that was already removed.
        shelf.bytes = 2'100'000;
        if (fileSystemError)
            throw FileSystemError(QStringLiteral("Permission denied"));
        throw std::runtime_error("disk gone");
    });
    await(usage.refreshed());
    // Capture starts after the first reading, so the one expected line belongs to the purge.
    LogCapture log;
    await(usage.removedDownloadedOriginals());
    QTEST(log.lines().value(0), "line");
    // The throw is logged once and does not escape the await.
    QCOMPARE(log.lines().size(), 1);
    QCOMPARE(usage.size(), 2'100'000);
}

void StorageUsageTest::laterReadingWins()
{
    // The tab's first reading is slow; a purge's reading after it answers first.
    Gate gate;
    qint64 bytes = 4'200'000;
    int calls = 0;
    StorageUsage usage(
        [&]() -> QCoro::Task<qint64> {
            // The value is taken before any suspension, so the first call answers 4,200,000 even
            // though the purge zeroes the bytes while it waits.
            const qint64 seen = bytes;
            if (++calls == 1)
                co_await qCoro(&gate, &Gate::opened);
            co_return seen;
        },
        [&bytes] { bytes = 0; });
    // refresh() starts the slow first reading without awaiting it; that reading suspends at the
    // gate.
    usage.refresh();
    // This second call does not wait at the gate and reads the 0 left by the purge.
    await(usage.removedDownloadedOriginals());
    QCOMPARE(usage.size(), 0);
    emit gate.opened();
    // Opening the gate and processing events lets the stale reading finish; its 4,200,000 must be
    // discarded, so the size stays 0.
    QCoreApplication::processEvents();
    QCOMPARE(usage.size(), 0);
    QVERIFY(!usage.canRemove());
}

QTEST_GUILESS_MAIN(StorageUsageTest)
#include "StorageUsageTest.moc"
