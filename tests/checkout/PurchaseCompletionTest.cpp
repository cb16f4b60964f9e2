/*
 * Runs PurchaseCompletion against a fresh local store with a FakeClock, so time moves only when a
 * test calls advance(). The injected refresh callback records the fake time of each call and, on
 * the first one, the store's claim count. Comparing those records shows the order: the claim comes
 * before any refresh, and then the refreshes follow their schedule.
 */
#include "FakeClock.h"
#include "PurchaseCompletion.h"
#include "StoreAccount.h"

#include <QTest>

// After a confirmed purchase: one claim, then library refreshes at 0, 2 and 3 s.
class PurchaseCompletionTest : public QObject
{
    Q_OBJECT

private slots:
    void claimsThenRefreshesThreeTimes();
    void aFailingRefreshDoesNotStopTheNext();
};

void PurchaseCompletionTest::claimsThenRefreshesThreeTimes()
{
    StoreFixture store;
    StoreAccount account(store);
    account.signIn(QStringLiteral("buyer@example.com"));
    FakeClock clock;
    QList<qint64> syncedAt; // ms after the start
    const QDateTime start = clock.now();
    int claimsAtFirstSync = -1;
    // The store keeps a running count for each path, so claims are measured from this baseline.
    const int claimsBefore = account.requestCount(QStringLiteral("/api/claim-purchases"));
    PurchaseCompletion completion(*account.auth, [&]() -> QCoro::Task<> {
        if (syncedAt.isEmpty())
            claimsAtFirstSync = account.requestCount(QStringLiteral("/api/claim-purchases"));
        syncedAt << start.msecsTo(clock.now());
        co_return;
    }, clock);

    completion.startFinishPurchase();
    QTRY_COMPARE(syncedAt, QList<qint64>{0});
    // One more claim already seen at the first refresh shows that the claim finished before any
    // refresh began.
    QCOMPARE(claimsAtFirstSync, claimsBefore + 1);
    // With 1999 ms elapsed the second sleep has not reached its deadline; the final 1 ms lands
    // exactly on it, and it runs at 2000.
    clock.advance(std::chrono::milliseconds(1999));
    QCOMPARE(syncedAt.size(), 1);
    clock.advance(std::chrono::milliseconds(1));
    QCOMPARE(syncedAt, (QList<qint64>{0, 2000}));
    // The third refresh comes 3 s after the second: 2000 + 3000 = 5000.
    clock.advance(std::chrono::seconds(3));
    QCOMPARE(syncedAt, (QList<qint64>{0, 2000, 5000}));
    // A further minute with no new refresh or claim shows the schedule has ended.
    clock.advance(std::chrono::seconds(60));
    QCOMPARE(syncedAt.size(), 3);
    QCOMPARE(account.requestCount(QStringLiteral("/api/claim-purchases")), claimsBefore + 1);
}

void PurchaseCompletionTest::aFailingRefreshDoesNotStopTheNext()
{
    StoreFixture store;
    StoreAccount account(store);
    FakeClock clock;
    int syncs = 0;
    PurchaseCompletion completion(*account.auth, [&]() -> QCoro::Task<> {
        ++syncs;
        // Every refresh fails, yet 5 s is enough to reach all three, so a failed refresh does not
        // stop the ones after it.
        throw std::runtime_error("offline");
        co_return;
    }, clock);
    auto task = completion.finishPurchase();
    QTRY_COMPARE(syncs, 1);
    clock.advance(std::chrono::seconds(5));
    QCOMPARE(syncs, 3);
    // waitFor returns only if finishPurchase itself did not throw, so the refresh failures stay
    // inside it.
    QCoro::waitFor(std::move(task));
}

QTEST_GUILESS_MAIN(PurchaseCompletionTest)
#include "PurchaseCompletionTest.moc"
