/*
 * Tests LibraryService against in-memory queries, a hand-moved FakeClock and a notifier that
 * records its posts. FakeQueries returns whatever ids, subscription or failure texts the test sets
 * and counts entitlement calls. It can also suspend activeSubscription until released is emitted.
 * init resets every fake field and builds a new clock and service for each test. cleanup destroys
 * the service and advances the clock one interval so the periodic loop can finish, then requires
 * that no sleep is still pending.
 */
#include "FakeAuthorizer.h"
#include "FakeClock.h"
#include "LibraryService.h"
#include "EntitlementQueries.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "Notifier.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QTest>

#include <stdexcept>

namespace {

// Answers from fields the test sets; the subscription can be held back until released.
class FakeQueries : public QObject, public EntitlementQueries
{
    Q_OBJECT
public:
    QStringList ids;
    std::optional<QString> entitlementFailure;
    std::optional<Subscription> subscription;
    std::optional<QString> subscriptionFailure;
    bool holdSubscription = false;
    int entitlementCalls = 0;

    QCoro::Task<QStringList> entitlements() override
    {
        ++entitlementCalls;
        // The throw happens inside a coroutine, so it reaches the caller through the task rather
        // than from the call itself.
        if (entitlementFailure)
            throw std::runtime_error(entitlementFailure->toStdString());
        QStringList answer = ids;  // a copy: QCoro 0.8 moves from an lvalue given to co_return
        co_return answer;
    }

    QCoro::Task<std::optional<Subscription>> activeSubscription() override
    {
        if (holdSubscription) {
            // The awaitable is created before the suspension. A running sync stays parked here
            // until the test emits released.
            auto released = qCoro(this, &FakeQueries::released);
            co_await released;
        }
        if (subscriptionFailure)
            throw std::runtime_error(subscriptionFailure->toStdString());
        std::optional<Subscription> answer = subscription;
        co_return answer;
    }

signals:
    void released();
};

class RecordingNotifier : public Notifier
{
public:
    QList<std::pair<QString, QString>> posted;
    void post(const QString &title, const QString &body) override { posted.append({title, body}); }
};

// Only status is set. Every other field keeps its default, so two results of active() compare
// equal.
Subscription active()
{
    Subscription subscription;
    subscription.status = QStringLiteral("active");
    return subscription;
}

// Both bounds are inclusive: ids(1, 3) gives w1, w2 and w3. from greater than to gives an empty
// list.
QStringList ids(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QStringLiteral("w%1").arg(i);
    return list;
}

}

// The library sync over fake queries, a hand-moved clock and a recording notifier.
class LibraryServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signedOutClearsWithoutRequests();
    void firstSyncPublishesWithoutNotification();
    void announcesOnlyNewIds_data();
    void announcesOnlyNewIds();
    void failures_data();
    void failures();
    void subscriptionFailureKeepsNewSet();
    void entitlementsPublishedBeforeSubscription();
    void successAfterFailureClearsError();
    void timerAndResyncRequests();

private:
    // Blocks until one sync has completed.
    void sync() { QCoro::waitFor(m_service->sync()); }

    FakeQueries m_queries;
    FakeAuthorizer m_auth;
    NotificationCenter m_center;
    RecordingNotifier m_notifier;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<LibraryService> m_service;
};

void LibraryServiceTest::init()
{
    m_queries.ids.clear();
    m_queries.entitlementFailure.reset();
    m_queries.subscription.reset();
    m_queries.subscriptionFailure.reset();
    m_queries.holdSubscription = false;
    m_queries.entitlementCalls = 0;
    m_auth.token = "token";
    m_notifier.posted.clear();
    m_clock = std::make_unique<FakeClock>();
    // The service holds references to the clock and the fakes. cleanup resets it before the next
    // init replaces the clock.
    m_service = std::make_unique<LibraryService>(m_queries, m_auth, m_center, m_notifier, *m_clock);
}

void LibraryServiceTest::cleanup()
{
    m_service.reset();
    m_clock->advance(LibraryService::syncInterval);  // lets the timer's loop see the service is gone
    QCOMPARE(m_clock->pendingSleeps(), 0);
}

void LibraryServiceTest::signedOutClearsWithoutRequests()
{
    m_queries.ids = ids(1, 3);
    m_queries.subscription = active();
    sync();
    const QDateTime synced = m_service->lastSyncedAt();
    QVERIFY(synced.isValid());
    // The second sync fails with a session-expired text, which sets needsReauth before sign-out is
    // tested.
    m_queries.entitlementFailure = QStringLiteral("JWT expired");
    sync();
    QVERIFY(m_service->needsReauth());

    // With no token, this sync must clear everything without calling the queries. That is why
    // entitlementCalls stays at 2 and lastSyncedAt keeps the first success's time.
    m_auth.token.clear();
    sync();
    QVERIFY(m_service->ownedWallpaperIDs().isEmpty());
    QCOMPARE(m_service->subscription(), std::nullopt);
    QCOMPARE(m_service->syncError(), std::nullopt);
    QVERIFY(!m_service->needsReauth());
    QCOMPARE(m_service->lastSyncedAt(), synced);
    QCOMPARE(m_queries.entitlementCalls, 2);
}

void LibraryServiceTest::firstSyncPublishesWithoutNotification()
{
    // 40 distinct ids plus repeats of w1 and w2, so the published set has 40 members.
    m_queries.ids = ids(1, 40) + ids(1, 2);
    m_queries.subscription = active();
    sync();
    QCOMPARE(m_service->ownedWallpaperIDs().size(), 40);
    QVERIFY(m_service->isSubscriber());
    // The sync time comes from the injected clock, not the wall clock.
    QCOMPARE(m_service->lastSyncedAt(), m_clock->now());
    QVERIFY(m_notifier.posted.isEmpty());
}

void LibraryServiceTest::announcesOnlyNewIds_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("bodies");
    QTest::newRow("5 to 7") << ids(1, 5) << ids(1, 7) << QStringList{"2 new wallpapers added to your library."};
    QTest::newRow("5 to 6") << ids(1, 5) << ids(1, 6) << QStringList{"1 new wallpaper added to your library."};
    QTest::newRow("removed only") << ids(1, 5) << ids(1, 3) << QStringList{};
    // w1..w5 becomes w3..w6: w1 and w2 go away and only w6 is new, so one wallpaper is announced.
    // Removals never produce a post.
    QTest::newRow("two removed, one added") << ids(1, 5) << ids(3, 6) << QStringList{"1 new wallpaper added to your library."};
    // The first sync publishes silently, so going from empty to three ids also posts nothing.
    QTest::newRow("from empty") << QStringList{} << ids(1, 3) << QStringList{};
}

void LibraryServiceTest::announcesOnlyNewIds()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, bodies);
    m_queries.ids = before;
    sync();
    m_queries.ids = after;
    sync();
    QStringList posted;
    for (const auto &[title, body] : m_notifier.posted) {
        QCOMPARE(title, QStringLiteral("Zarnova"));
        posted << body;
    }
    QCOMPARE(posted, bodies);
    // The published set always equals the latest answer, even when ids were removed.
    QCOMPARE(m_service->ownedWallpaperIDs(), QSet<QString>(after.begin(), after.end()));
}

void LibraryServiceTest::failures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("needsReauth");
    // Case doesn't matter for the session texts. The lowercase "jwt expired" in
    // successAfterFailureClearsError also sets needsReauth.
    QTest::newRow("JWT in capitals") << "JWT expired" << LibraryService::sessionExpired << true;
    QTest::newRow("unauthorized") << "Unauthorized" << LibraryService::sessionExpired << true;
    QTest::newRow("401") << "BackendError(status: 401)" << LibraryService::sessionExpired << true;
    // A time-out is reported as refreshFailed and does not ask for a new sign-in.
    QTest::newRow("time-out") << "The request timed out." << LibraryService::refreshFailed << false;
}

void LibraryServiceTest::failures()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QFETCH(bool, needsReauth);
    m_queries.ids = ids(1, 2);
    m_queries.subscription = active();
    sync();
    const QDateTime synced = m_service->lastSyncedAt();

    // Moves the clock so that a lastSyncedAt wrongly updated by the failed sync would differ from
    // synced.
    m_clock->advance(std::chrono::seconds(5));
    m_queries.entitlementFailure = failure;
    // Collects log output while it lives. Exactly one error line carrying the failure text is
    // expected.
    LogCapture log;
    sync();

    QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.app [error] library sync failed: ") + failure});
    QCOMPARE(m_service->syncError(), message);
    QCOMPARE(m_service->needsReauth(), needsReauth);
    // A failed entitlement query keeps the previous ids, subscription and sync time.
    QCOMPARE(m_service->ownedWallpaperIDs().size(), 2);
    QCOMPARE(m_service->subscription(), active());
    QCOMPARE(m_service->lastSyncedAt(), synced);
}

void LibraryServiceTest::subscriptionFailureKeepsNewSet()
{
    m_queries.ids = ids(1, 2);
    sync();
    const QDateTime synced = m_service->lastSyncedAt();
    m_clock->advance(std::chrono::seconds(5));
    m_queries.ids = ids(1, 4);
    m_queries.subscription = active();
    m_queries.subscriptionFailure = QStringLiteral("connection refused");
    LogCapture log;
    // The entitlements succeed with two new ids while the subscription query fails. The new set is
    // published, the subscription is cleared, the sync time stays, and no notification is posted.
    sync();
    QCOMPARE(m_service->ownedWallpaperIDs().size(), 4);
    QCOMPARE(m_service->subscription(), std::nullopt);
    QCOMPARE(m_service->lastSyncedAt(), synced);
    QCOMPARE(m_service->syncError(), LibraryService::refreshFailed);
    QVERIFY(m_notifier.posted.isEmpty());
}

void LibraryServiceTest::entitlementsPublishedBeforeSubscription()
{
    m_queries.ids = ids(1, 3);
    m_queries.holdSubscription = true;
    m_queries.subscription = active();
    // Not waited on: the eager task runs until it is parked in activeSubscription, and the ids are
    // already published by then.
    auto running = m_service->sync();
    QCOMPARE(m_service->ownedWallpaperIDs().size(), 3);
    QVERIFY(m_service->isSyncing());
    QCOMPARE(m_service->subscription(), std::nullopt);
    // Resumes the parked coroutine, so waitFor can finish the sync.
    emit m_queries.released();
    QCoro::waitFor(running);
    QCOMPARE(m_service->subscription(), active());
    QVERIFY(!m_service->isSyncing());
}

void LibraryServiceTest::successAfterFailureClearsError()
{
    m_queries.entitlementFailure = QStringLiteral("jwt expired");
    LogCapture log;
    sync();
    QVERIFY(m_service->needsReauth());
    m_queries.entitlementFailure.reset();
    sync();
    QCOMPARE(m_service->syncError(), std::nullopt);
    QVERIFY(!m_service->needsReauth());
}

void LibraryServiceTest::timerAndResyncRequests()
{
    // The counts are read right after each advance, with no event-loop turn. The first timed sync
    // happens exactly at syncInterval, and each later one a full interval after it.
    m_clock->advance(LibraryService::syncInterval - std::chrono::seconds(1));
    QCOMPARE(m_queries.entitlementCalls, 0);
    m_clock->advance(std::chrono::seconds(1));
    QCOMPARE(m_queries.entitlementCalls, 1);
    m_clock->advance(LibraryService::syncInterval);
    QCOMPARE(m_queries.entitlementCalls, 2);

    // Only znShouldResyncLibrary triggers a sync. Any other name posted to the center is ignored.
    m_center.post(QStringLiteral("zn.somethingElse"));
    QCOMPARE(m_queries.entitlementCalls, 2);
    m_center.post(znShouldResyncLibrary);
    QCOMPARE(m_queries.entitlementCalls, 3);
}

QTEST_GUILESS_MAIN(LibraryServiceTest)
#include "LibraryServiceTest.moc"
