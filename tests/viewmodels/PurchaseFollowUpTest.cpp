/*
 * Tests PurchaseFollowUp::run with a FakeClock, so its waits finish only when the test advances
 * time. The claim step must run exactly once, followed by a sync at 0 ms, 2000 ms and 5000 ms.
 */
#include "FakeClock.h"
#include "PurchaseFollowUp.h"

#include <QTest>

using namespace std::chrono_literals;

class PurchaseFollowUpTest : public QObject
{
    Q_OBJECT

private slots:
    void claimsOnceThenSyncsThreeTimes();
};

void PurchaseFollowUpTest::claimsOnceThenSyncsThreeTimes()
{
    FakeClock clock;
    const QDateTime start = clock.now();
    QStringList steps;
    QList<qint64> syncedAt;
    // Both steps complete without suspending, so run has already claimed and synced once before it
    // returns.
    auto task = PurchaseFollowUp::run(
        {
            [&]() -> QCoro::Task<> {
                steps << QStringLiteral("claim");
                co_return;
            },
            [&]() -> QCoro::Task<> {
                steps << QStringLiteral("sync");
                syncedAt << start.msecsTo(clock.now());
                co_return;
            },
        },
        clock);
    QCOMPARE(steps, (QStringList{"claim", "sync"}));
    // 1999 ms is one short of the first 2000 ms wait, so no second sync may happen yet.
    clock.advance(1999ms);
    QCOMPARE(syncedAt, (QList<qint64>{0}));
    clock.advance(1ms);
    QCOMPARE(syncedAt, (QList<qint64>{0, 2000}));
    // The second wait is 3000 ms, so the third sync lands at 2000 + 3000 = 5000 ms, after which
    // the task is finished.
    clock.advance(3000ms);
    QCOMPARE(syncedAt, (QList<qint64>{0, 2000, 5000}));
    QVERIFY(task.isReady());
    QCOMPARE(steps.count(QStringLiteral("claim")), 1);
}

QTEST_GUILESS_MAIN(PurchaseFollowUpTest)
#include "PurchaseFollowUpTest.moc"
