/*
 * Tests StoreService, which loads the catalog through SupabaseRepository from a local StoreFixture
 * server and publishes it part by part, with previews signed by a PreviewURLProvider. The
 * fixture's /__dev endpoints let a test queue a one-off answer or failure for a path prefix and
 * read how often each path was requested. reload() publishes settings, wallpapers, packs, pack
 * members and the subscriber-only wallpaper set in that order. When packs fail, packs and members
 * keep their old values while the earlier parts are updated. The FakeClock starts at the real
 * current UTC time, which lines it up with the fixture's monthly packs for last, this and next
 * month.
 */
#include "Await.h"
#include "FakeClock.h"
#include "FakeCredentials.h"
#include "LogCapture.h"
#include "PostgrestClient.h"
#include "PreviewURLProvider.h"
#include "StoreFixture.h"
#include "StoreService.h"
#include "StoreSigning.h"
#include "SupabaseRepository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// Returns the first day of the current UTC month, moved by monthsFromNow, at the given UTC time.
// For example, (0, 00:00) minus 1 ms is the last moment of last month. It uses the real date,
// matching the clock set in init().
QDateTime firstOfMonth(int monthsFromNow, QTime time)
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    return QDateTime(QDate(today.year(), today.month(), 1).addMonths(monthsFromNow), time, Qt::UTC);
}

QStringList sorted(const QSet<QString> &ids)
{
    // Sets have no order, so the ids are sorted before being compared with a fixed list.
    QStringList list(ids.cbegin(), ids.cend());
    list.sort();
    return list;
}

}

class StoreServiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> m_store;
    QNetworkAccessManager m_network;
    FakeCredentials m_credentials;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<PostgrestClient> m_client;
    std::unique_ptr<SupabaseRepository> m_repo;
    std::unique_ptr<PreviewURLProvider> m_previews;
    std::unique_ptr<StoreService> m_service;
    int m_signingCalls = 0;

    // Each posted fault answers one request whose path starts with its prefix; the loadIfNeeded
    // test shows that a later request is served normally.
    void addFault(const QJsonObject &fault) { m_store->send("POST", QStringLiteral("/__dev/faults"), QJsonDocument(fault).toJson()); }

    void answerNext(const QString &table, const QJsonValue &body)
    {
        // Queues a 200 answer with this body for the next request to the table, whatever the query
        // asked for.
        addFault({{QStringLiteral("prefix"), QStringLiteral("/rest/v1/") + table}, {QStringLiteral("kind"), QStringLiteral("status")},
                  {QStringLiteral("status"), 200}, {QStringLiteral("body"), body}});
    }

    int requests(const QString &path)
    {
        // Reads the fixture's per-path request counter; a path that was never requested reads 0.
        return m_store->send("GET", QStringLiteral("/__dev/requests")).object().value(path).toInt();
    }

private slots:
    void init()
    {
        // The fixture, clock, client, repository, provider and service are rebuilt for each test,
        // and each takes references to the ones before it. The network manager and credentials are
        // members that last across tests.
        m_store = std::make_unique<StoreFixture>();
        // Real current time, so that "this month" agrees with the fixture's monthly packs.
        m_clock = std::make_unique<FakeClock>(QDateTime::currentDateTimeUtc());
        m_client = std::make_unique<PostgrestClient>(
            m_credentials, BackendEndpoint{QUrl(m_store->url(QString())), m_store->publishableKey(), QStringLiteral("zarnovalocalstoredev")},
            m_network);
        m_repo = std::make_unique<SupabaseRepository>(*m_client);
        m_signingCalls = 0;
        // Counts calls as they start: a prefetch starts its calls before reload() returns.
        auto signing = [this, inner = storeSigning(m_network, m_store->url(QString()))](QStringList paths) {
            ++m_signingCalls;
            return inner(std::move(paths));
        };
        m_previews = std::make_unique<PreviewURLProvider>(signing, *m_clock);
        // The service reads time from the same clock, so setNow moves its idea of the current
        // month.
        m_service = std::make_unique<StoreService>(*m_repo, *m_previews, *m_clock);
    }

    void startsEmptyWithTheFallbackSettings()
    {
        QCOMPARE(m_service->settings(), AppSettings::fallback());
        QVERIFY(m_service->wallpapers().isEmpty());
        QVERIFY(!m_service->isLoading());
        QCOMPARE(m_service->loadError(), std::nullopt);
        QCOMPARE(requests(QStringLiteral("/rest/v1/wallpapers")), 0);
    }

    void reloadPublishesEachPartInOrder()
    {
        QStringList order;
        // Each signal appends its name, so the list records the order in which parts were
        // published.
        for (const auto &[signal, name] : {std::pair{&StoreService::settingsChanged, "settings"},
                                           std::pair{&StoreService::wallpapersChanged, "wallpapers"},
                                           std::pair{&StoreService::packsChanged, "packs"},
                                           std::pair{&StoreService::packMembersChanged, "packMembers"},
                                           std::pair{&StoreService::subscriberOnlyWallpaperIDsChanged, "subscriberOnlyWallpaperIDs"}})
            connect(m_service.get(), signal, this, [&order, name] { order.append(QLatin1String(name)); });
        // Two changes are expected: loading turns on, then off.
        QSignalSpy loading(m_service.get(), &StoreService::isLoadingChanged);

        awaitTask(m_service->reload());

        QCOMPARE(order, (QStringList{QStringLiteral("settings"), QStringLiteral("wallpapers"), QStringLiteral("packs"),
                                     QStringLiteral("packMembers"), QStringLiteral("subscriberOnlyWallpaperIDs")}));
        QCOMPARE(loading.count(), 2);
        QVERIFY(!m_service->isLoading());
        QCOMPARE(m_service->loadError(), std::nullopt);
        QCOMPARE(m_service->wallpapers().size(), 4);
        QCOMPARE(m_service->packs().size(), 4);
        // Equal positions keep the backend's order.
        QCOMPARE(m_service->packMembers().value(QStringLiteral("p1")), (QStringList{QStringLiteral("w1"), QStringLiteral("w4")}));
        // This month's pack (w4) and next month's (w1); last month's (w3) gives nothing.
        QCOMPARE(sorted(m_service->subscriberOnlyWallpaperIDs()), (QStringList{QStringLiteral("w1"), QStringLiteral("w4")}));
        // By pack id: this month's pack is subscriber-only, while last month's and the non-monthly
        // p1 are not.
        QVERIFY(m_service->isSubscriberOnly(QStringLiteral("m-this")));
        QVERIFY(!m_service->isSubscriberOnly(QStringLiteral("m-last")));
        QVERIFY(!m_service->isSubscriberOnly(QStringLiteral("p1")));
    }

    void membersFollowPositionsWithTiesInBackendOrder()
    {
        // Rows arrive out of order, with w1 and w4 both at position 1. A stable sort by position
        // gives w1, w4, w2, w3.
        QJsonArray rows;
        for (const auto &[wallpaper, position] : {std::pair{"w3", 3}, std::pair{"w1", 1}, std::pair{"w2", 2}, std::pair{"w4", 1}})
            rows.append(QJsonObject{{QStringLiteral("pack_id"), QStringLiteral("p1")},
                                    {QStringLiteral("wallpaper_id"), QLatin1String(wallpaper)},
                                    {QStringLiteral("position"), position}});
        answerNext(QStringLiteral("pack_wallpapers"), rows);
        awaitTask(m_service->reload());
        QCOMPARE(m_service->packMembers().value(QStringLiteral("p1")),
                 (QStringList{QStringLiteral("w1"), QStringLiteral("w4"), QStringLiteral("w2"), QStringLiteral("w3")}));
    }

    // The set holds the wallpapers of monthly packs dated in the current UTC month or later. One
    // millisecond before this month all three count, in next month only w1 counts, and two months
    // on none do.
    void membersOnlySetFollowsTheUTCMonth_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("expected");
        // The fixture's monthly packs: last month's holds w3, this month's w4, next month's w1.
        QTest::newRow("last moment of last month") << firstOfMonth(0, QTime(0, 0)).addMSecs(-1)
                                                   << QStringList{QStringLiteral("w1"), QStringLiteral("w3"), QStringLiteral("w4")};
        // At 00:30 UTC on the first it is already next month in UTC, even where local time is
        // still this month, so the month must be taken in UTC.
        QTest::newRow("first half hour of next month, UTC") << firstOfMonth(1, QTime(0, 30)) << QStringList{QStringLiteral("w1")};
        QTest::newRow("two months on") << firstOfMonth(2, QTime(12, 0)) << QStringList();
    }

    void membersOnlySetFollowsTheUTCMonth()
    {
        QFETCH(QDateTime, now);
        QFETCH(QStringList, expected);
        // The service takes its month from the clock at the time of the reload.
        m_clock->setNow(now);
        awaitTask(m_service->reload());
        QCOMPARE(sorted(m_service->subscriberOnlyWallpaperIDs()), expected);
    }

    void isSubscriberOnlyUsesTheMonthOfEachCall()
    {
        awaitTask(m_service->reload());
        // Packs come newest month first, so index 1 is this month's pack, as the next line checks.
        const Pack thisMonth = m_service->packs().at(1);
        QCOMPARE(thisMonth.id, QStringLiteral("m-this"));
        QVERIFY(m_service->isSubscriberOnly(thisMonth));
        // Moving the clock, without a reload, changes the answer for the pack.
        m_clock->setNow(firstOfMonth(1, QTime(0, 0)));
        QVERIFY(!m_service->isSubscriberOnly(thisMonth));
        // The set keeps the month of its reload until the next one.
        QVERIFY(m_service->subscriberOnlyWallpaperIDs().contains(QStringLiteral("w4")));
    }

    void failedPacksQueryKeepsEarlierPartsAndLaterOldOnes()
    {
        awaitTask(m_service->reload());
        const QHash<QString, QStringList> oldMembers = m_service->packMembers();
        const QList<Pack> oldPacks = m_service->packs();
        // The first reload signs all its previews in a single call.
        QCOMPARE(m_signingCalls, 1);

        // The next reload gets new settings and a single wallpaper, then a 503 on packs.
        answerNext(QStringLiteral("app_settings"),
                   QJsonArray{QJsonObject{{QStringLiteral("default_wallpaper_price_cents"), 149}, {QStringLiteral("default_pack_price_cents"), 1999}}});
        // A preview path not signed yet, which a prefetch would have to sign.
        Wallpaper changed = m_service->wallpapers().first();
        changed.landscapePreviewPath = QStringLiteral("w2/portrait.jpg");
        QJsonArray oneWallpaper{changed.toJson()};
        answerNext(QStringLiteral("wallpapers"), oneWallpaper);
        // Packs fail after settings and wallpapers have been published.
        addFault({{QStringLiteral("prefix"), QStringLiteral("/rest/v1/packs")}, {QStringLiteral("kind"), QStringLiteral("status")},
                  {QStringLiteral("status"), 503}, {QStringLiteral("body"), QJsonObject{{QStringLiteral("message"), QStringLiteral("unavailable")}}}});
        QSignalSpy packsChanged(m_service.get(), &StoreService::packsChanged);
        QSignalSpy membersChanged(m_service.get(), &StoreService::packMembersChanged);
        LogCapture log;

        awaitTask(m_service->reload());

        QCOMPARE(m_service->settings().defaultWallpaperPriceCents, 149);
        QCOMPARE(m_service->wallpapers().size(), 1);
        // Packs and members keep their earlier values and send no change signal.
        QCOMPARE(m_service->packs(), oldPacks);
        QCOMPARE(m_service->packMembers(), oldMembers);
        QCOMPARE(packsChanged.count(), 0);
        QCOMPARE(membersChanged.count(), 0);
        // loadError carries the backend's message and status, and the same cause is written to the
        // log.
        QCOMPARE(m_service->loadError(), QStringLiteral("Couldn't load the store. unavailable (HTTP 503)"));
        QVERIFY(!m_service->isLoading());
        QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.catalog [error] catalog load failed: unavailable (HTTP 503)")});
        // Still 1: the failed reload signed nothing, not even the new preview path.
        QCOMPARE(m_signingCalls, 1);
    }

    void malformedRowsAreSkippedAndTheReloadSucceeds()
    {
        // A packs row holding only an id cannot be decoded.
        QJsonArray rows{QJsonObject{{QStringLiteral("id"), QStringLiteral("broken")}}};
        answerNext(QStringLiteral("packs"), rows);
        LogCapture log;
        awaitTask(m_service->reload());
        // Skipping the row leaves no packs, but the reload still counts as a success.
        QVERIFY(m_service->packs().isEmpty());
        QCOMPARE(m_service->loadError(), std::nullopt);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.catalog [error] packs: skipped 1 undecodable row(s)")});
    }

    // A price below zero would show and total as a credit: the row is dropped like any
    // undecodable one.
    void wallpaperPricedBelowZeroIsNeverShown()
    {
        awaitTask(m_service->reload());
        QJsonObject priced = m_service->wallpapers().first().toJson();
        // A copy of a valid row with its own id and a price of -500 cents.
        QJsonObject negative = priced;
        negative.insert(QStringLiteral("id"), QStringLiteral("w-negative"));
        negative.insert(QStringLiteral("price_cents"), -500);
        answerNext(QStringLiteral("wallpapers"), QJsonArray{priced, negative});
        LogCapture log;
        awaitTask(m_service->reload());
        QCOMPARE(m_service->wallpapers().size(), 1);
        // Only the valid original row is kept.
        QCOMPARE(m_service->wallpapers().first().id, priced.value(QStringLiteral("id")).toString());
        QCOMPARE(m_service->loadError(), std::nullopt);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.catalog [error] wallpapers: skipped 1 undecodable row(s)")});
    }

    void loadIfNeededOnlyWhileNoWallpaperIsPublished()
    {
        // One 500 on app_settings makes the first load fail.
        addFault({{QStringLiteral("prefix"), QStringLiteral("/rest/v1/app_settings")}, {QStringLiteral("kind"), QStringLiteral("status")},
                  {QStringLiteral("status"), 500}});
        awaitTask(m_service->loadIfNeeded());
        QVERIFY(m_service->loadError());
        QVERIFY(m_service->wallpapers().isEmpty());

        // Still no wallpaper is published, so loadIfNeeded loads again and succeeds.
        awaitTask(m_service->loadIfNeeded());
        QCOMPARE(m_service->loadError(), std::nullopt);
        QCOMPARE(m_service->wallpapers().size(), 4);
        // A count of 2 means the failed load had also requested wallpapers.
        QCOMPARE(requests(QStringLiteral("/rest/v1/wallpapers")), 2);

        // Wallpapers are published now, so no request is made.
        awaitTask(m_service->loadIfNeeded());
        QCOMPARE(requests(QStringLiteral("/rest/v1/wallpapers")), 2);
    }

    void emptyCatalogIsReloadedEveryTime()
    {
        // The wallpapers table answers empty; with none published, every loadIfNeeded reloads.
        answerNext(QStringLiteral("wallpapers"), QJsonArray());
        awaitTask(m_service->loadIfNeeded());
        QVERIFY(m_service->wallpapers().isEmpty());
        awaitTask(m_service->loadIfNeeded());
        QCOMPARE(requests(QStringLiteral("/rest/v1/wallpapers")), 2);
    }

    void loadIfNeededDoesNothingWhileLoading()
    {
        // reload() runs up to its first wait at once, so isLoading is already true here.
        QCoro::Task<> first = m_service->reload();
        QVERIFY(m_service->isLoading());
        // Returns without a request because a load is already running.
        awaitTask(m_service->loadIfNeeded());
        awaitTask(std::move(first));
        QCOMPARE(requests(QStringLiteral("/rest/v1/wallpapers")), 1);
    }
};

QTEST_GUILESS_MAIN(StoreServiceTest)
#include "StoreServiceTest.moc"
