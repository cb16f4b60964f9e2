/*
 * Tests SupabaseRepository's queries through a PostgrestClient against a local StoreFixture
 * server. Each test gets a fresh fixture, credentials, client and repository. Catalog queries run
 * without signing in, while user queries first sign in so that the fake credentials carry that
 * user's token. Other tests replace a table's next answer to check how rows that do not decode,
 * bodies that are not an array or not JSON, and failing statuses reach the caller.
 */
#include "Await.h"
#include "BackendError.h"
#include "FakeCredentials.h"
#include "LogCapture.h"
#include "PostgrestClient.h"
#include "StoreFixture.h"
#include "SupabaseRepository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

Wallpaper wallpaperRow(int n)
{
    // A published wallpaper whose fields are all derived from n, so row 7 has id w7.
    const QString id = QStringLiteral("w%1").arg(n);
    return Wallpaper{.id = id, .slug = id, .title = id, .landscapePreviewPath = id + QStringLiteral("/l.jpg"),
                     .portraitPreviewPath = id + QStringLiteral("/p.jpg"), .landscapeFilePath = id + QStringLiteral("/l"),
                     .portraitFilePath = id + QStringLiteral("/p"), .isPublished = true};
}

}

class SupabaseRepositoryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> m_store;
    QNetworkAccessManager m_network;
    FakeCredentials m_credentials;
    std::unique_ptr<PostgrestClient> m_client;
    std::unique_ptr<SupabaseRepository> m_repo;

    // The next answer of `table` is `body` with status 200, whatever the query.
    void answerNext(const QString &table, const QJsonValue &body)
    {
        m_store->send("POST", QStringLiteral("/__dev/faults"),
                      QJsonDocument(QJsonObject{{QStringLiteral("prefix"), QStringLiteral("/rest/v1/") + table},
                                                {QStringLiteral("kind"), QStringLiteral("status")},
                                                {QStringLiteral("status"), 200},
                                                {QStringLiteral("body"), body}})
                          .toJson());
    }

    QString signIn()
    {
        // Signs in through the fixture and puts the access token into the fake credentials, so
        // later queries run as this user. Returns the user id for seeding rows.
        const QJsonObject session = m_store->signIn(QStringLiteral("reader@example.com"));
        m_credentials.current = session.value(QStringLiteral("access_token")).toString();
        return session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
    }

private slots:
    void init()
    {
        m_store = std::make_unique<StoreFixture>();
        // Reset so that a token from an earlier test's signIn does not carry over.
        m_credentials = FakeCredentials();
        m_client = std::make_unique<PostgrestClient>(
            m_credentials, BackendEndpoint{QUrl(m_store->url(QString())), m_store->publishableKey(), QStringLiteral("zarnovalocalstoredev")},
            m_network);
        m_repo = std::make_unique<SupabaseRepository>(*m_client);
    }

    void catalogQueriesAgainstTheStore()
    {
        LogCapture log;
        // With the fixture's data, the settings equal AppSettings::fallback().
        QCOMPARE(awaitTask(m_repo->appSettings()), AppSettings::fallback());
        QStringList ids;
        for (const Wallpaper &wallpaper : awaitTask(m_repo->publishedWallpapers()))
            ids.append(wallpaper.id);
        // Newest first, the one without created_at last, the unpublished one left out.
        QCOMPARE(ids, (QStringList{QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w4"), QStringLiteral("w3")}));
        ids.clear();
        for (const Pack &pack : awaitTask(m_repo->publishedPacks()))
            ids.append(pack.id);
        // Monthly packs come newest first, then p1.
        QCOMPARE(ids, (QStringList{QStringLiteral("m-next"), QStringLiteral("m-this"), QStringLiteral("m-last"), QStringLiteral("p1")}));
        const QList<PackWallpaper> members = awaitTask(m_repo->packWallpapers());
        // The fixture holds five member rows; the first is p1's w1 at position 1.
        QCOMPARE(members.size(), 5);
        QCOMPARE(members.first(), (PackWallpaper{QStringLiteral("p1"), QStringLiteral("w1"), 1}));
        // An empty log shows that every fixture row decoded.
        QCOMPARE(log.lines(), QStringList());
    }

    void userQueriesAgainstTheStore()
    {
        const QString user = signIn();
        auto &db = m_store->store().context().db();
        // Two entitlement rows and two subscription rows for the signed-in user, inserted straight
        // into the database.
        db.run(QStringLiteral("INSERT INTO user_wallpaper_entitlements VALUES (?, 'w2', '2026-01-01T00:00:00Z'), (?, 'w4', '2026-01-02T00:00:00Z')"),
               {user, user});
        db.run(QStringLiteral("INSERT INTO subscriptions VALUES (?, 'canceled', 'monthly', '2026-03-01T00:00:00Z'),"
                              " (?, 'trialing', 'yearly', '2026-02-01T00:00:00Z')"),
               {user, user});
        // The row order is not relied on, so the ids are sorted.
        QStringList entitled = awaitTask(m_repo->entitlements());
        entitled.sort();
        QCOMPARE(entitled, (QStringList{QStringLiteral("w2"), QStringLiteral("w4")}));
        // The newer row is canceled: the filter skips it.
        QCOMPARE(awaitTask(m_repo->activeSubscription()), (Subscription{QStringLiteral("trialing"), QStringLiteral("yearly")}));
    }

    void malformedWallpaperRowIsSkippedAndLogged()
    {
        QJsonArray rows;
        for (int n = 0; n < 10; ++n) {
            QJsonObject row = wallpaperRow(n).toJson();
            // Row 6 loses a required field, slug.
            if (n == 6)
                row.remove(QStringLiteral("slug"));
            rows.append(row);
        }
        answerNext(QStringLiteral("wallpapers"), rows);
        LogCapture log;
        const QList<Wallpaper> wallpapers = awaitTask(m_repo->publishedWallpapers());
        QCOMPARE(wallpapers.size(), 9);
        // w6 is dropped and the rest keep their order, so index 6 now holds w7.
        QCOMPARE(wallpapers.at(6).id, QStringLiteral("w7"));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.catalog [error] wallpapers: skipped 1 undecodable row(s)")});
    }

    void settingsFallBackWhenNoRowDecodes_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("empty table") << QJsonValue(QJsonArray());
        // A row with only a pack price is not a complete settings row.
        QTest::newRow("only row malformed") << QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("default_pack_price_cents"), 1}}});
    }

    void settingsFallBackWhenNoRowDecodes()
    {
        QFETCH(QJsonValue, body);
        answerNext(QStringLiteral("app_settings"), body);
        // Either way the query returns the fallback values.
        QCOMPARE(awaitTask(m_repo->appSettings()), AppSettings::fallback());
    }

    void inactiveFirstSubscriptionRowGivesNone()
    {
        signIn();
        // answerNext bypasses the server-side filter, so the rows arrive as given: a canceled row
        // first, then an active one.
        answerNext(QStringLiteral("subscriptions"),
                   QJsonArray{QJsonObject{{QStringLiteral("status"), QStringLiteral("canceled")}, {QStringLiteral("plan"), QStringLiteral("monthly")}},
                              QJsonObject{{QStringLiteral("status"), QStringLiteral("active")}, {QStringLiteral("plan"), QStringLiteral("monthly")}}});
        // Only the first row is considered; it is canceled, so the answer is none even though an
        // active row follows.
        QCOMPARE(awaitTask(m_repo->activeSubscription()), std::nullopt);
    }

    void duplicateEntitlementsAreKept()
    {
        signIn();
        const QJsonObject row{{QStringLiteral("user_id"), QStringLiteral("u")}, {QStringLiteral("wallpaper_id"), QStringLiteral("w1")}};
        // The same row appears twice, and both copies come back with no de-duplication.
        answerNext(QStringLiteral("user_wallpaper_entitlements"), QJsonArray{row, row});
        QCOMPARE(awaitTask(m_repo->entitlements()), (QStringList{QStringLiteral("w1"), QStringLiteral("w1")}));
    }

    void bodyThatIsNoArrayGivesNothingSilently_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("error document") << QJsonValue(QJsonObject{{QStringLiteral("message"), QStringLiteral("oops")}});
    }

    void bodyThatIsNoArrayGivesNothingSilently()
    {
        QFETCH(QJsonValue, body);
        answerNext(QStringLiteral("packs"), body);
        LogCapture log;
        // A JSON object where an array was expected gives an empty list and logs nothing.
        QCOMPARE(awaitTask(m_repo->publishedPacks()), QList<Pack>());
        QCOMPARE(log.lines(), QStringList());
    }

    // A page from something in between (a captive portal) is no answer of the data API.
    void bodyThatIsNotJSONFails()
    {
        answerNext(QStringLiteral("packs"), QStringLiteral("<html>gateway</html>"));
        try {
            // Fails with a BackendError that still carries the 200 status of the answer.
            awaitTask(m_repo->publishedPacks());
            QFAIL("a body that is not JSON must fail");
        } catch (const BackendError &error) {
            QCOMPARE(error.status(), 200);
        }
    }

    void clientFailureReachesTheCaller()
    {
        // A 503 whose body supplies the message that the error passes on.
        m_store->send("POST", QStringLiteral("/__dev/faults"),
                      R"({"prefix":"/rest/v1/pack_wallpapers","kind":"status","status":503,"body":{"code":"PGRST000","message":"down"}})");
        try {
            awaitTask(m_repo->packWallpapers());
            QFAIL("a 503 must fail");
        } catch (const BackendError &error) {
            QCOMPARE(error.status(), 503);
            QCOMPARE(error.message(), QStringLiteral("down"));
        }
    }
};

QTEST_GUILESS_MAIN(SupabaseRepositoryTest)
#include "SupabaseRepositoryTest.moc"
