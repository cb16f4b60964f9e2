/*
 * Drives the catalog stack (auth, web API, PostgREST repository, preview URL signing and the
 * preview image cache) against a local store fixture seeded with 120 wallpapers. initTestCase
 * builds the fixture first and then each client in dependency order, passing in the ones created
 * before it. init resets the server's dev state before every test, so its per-path request
 * counters start at zero. Tests read those counters through the fixture's /__dev/requests endpoint
 * to check exactly how many signing, token and REST calls went out.
 */
#include "Await.h"
#include "AuthClient.h"
#include "AuthService.h"
#include "FakeClock.h"
#include "FileSessionStorage.h"
#include "PostgrestClient.h"
#include "PreviewImageCache.h"
#include "PreviewURLProvider.h"
#include "Seed.h"
#include "StoreFixture.h"
#include "StoreService.h"
#include "SupabaseRepository.h"
#include "WebAPIClient.h"

#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// The catalog as the app builds it, against a store seeded with 120 wallpapers and real previews.
class CatalogIntegrationTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Reset in secondStartWithTheStoreStoppedShowsPreviewsFromDisk to stop the server; QtTest runs
    // slots in declaration order, so that test must stay the last one.
    std::unique_ptr<StoreFixture> m_store;
    QNetworkAccessManager m_network;
    // Starts at the real current time; tests move it by hand, for example past the preview
    // coalescing window, so no test waits on wall-clock time.
    FakeClock m_clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<FileSessionStorage> m_sessions;
    std::unique_ptr<AuthClient> m_authClient;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<WebAPIClient> m_web;
    std::unique_ptr<PostgrestClient> m_postgrest;
    std::unique_ptr<SupabaseRepository> m_repo;

    // Returns the server's count for the preview signing path since the last reset; toInt gives 0
    // when the path was never requested.
    int signingCalls() { return m_store->send("GET", QStringLiteral("/__dev/requests")).object().value(QStringLiteral("/api/preview-urls")).toInt(); }

    // A fresh provider each call, so its URL cache starts empty; the fetcher captures the
    // WebAPIClient by reference, so the provider must not outlive m_web.
    std::unique_ptr<PreviewURLProvider> newPreviews()
    {
        WebAPIClient &web = *m_web;
        return std::make_unique<PreviewURLProvider>([&web](QStringList paths) { return web.previewURLs(std::move(paths)); }, m_clock);
    }

    // Each published wallpaper's landscape preview path followed by each published pack's preview
    // path, read straight from the repository rather than through a StoreService.
    QStringList catalogPaths()
    {
        QStringList paths;
        for (const Wallpaper &wallpaper : awaitTask(m_repo->publishedWallpapers()))
            paths << wallpaper.landscapePreviewPath;
        for (const Pack &pack : awaitTask(m_repo->publishedPacks()))
            paths << pack.previewPath;
        return paths;
    }

private slots:
    void initTestCase()
    {
        StoreOptions options;
        // The fixture runs this against its own database and file root; small 64x36 landscape
        // originals keep the seed quick.
        options.seedCatalog = [](QSqlDatabase &db, const QString &root) {
            SeedOptions seed;
            seed.wallpapers = 120;
            seed.landscapeOriginalSize = QSize(64, 36);
            seed.renderedOriginals = 1;
            return seedCatalog(db, root, seed);
        };
        m_store = std::make_unique<StoreFixture>(options);
        // Set before any client below is constructed, pointing at the fixture's root URL.
        qputenv("ZN_SITE_URL", m_store->url(QStringLiteral("/")).toUtf8());
        const BackendEndpoint endpoint{QUrl(m_store->url(QString())), m_store->publishableKey(), QStringLiteral("zarnovalocalstoredev")};
        m_sessions = std::make_unique<FileSessionStorage>(m_folder.filePath(QStringLiteral("session")));
        m_authClient = std::make_unique<AuthClient>(endpoint, m_network, *m_sessions, m_clock);
        m_auth = std::make_unique<AuthService>(*m_authClient, m_network, m_clock);
        m_web = std::make_unique<WebAPIClient>(*m_auth, m_network, WebAPIClient::defaultTimeouts, m_clock);
        m_postgrest = std::make_unique<PostgrestClient>(*m_authClient, endpoint, m_network);
        m_repo = std::make_unique<SupabaseRepository>(*m_postgrest);
    }

    // Zeroes the request counters and resets the server clock, so each test's call counts are its
    // own.
    void init() { m_store->send("POST", QStringLiteral("/__dev/reset")); }

    void reloadPrefetchesEveryPreviewInChunksOfFifty()
    {
        auto previews = newPreviews();
        StoreService store(*m_repo, *previews, m_clock);
        awaitTask(store.reload());
        QSet<QString> distinct;
        for (const Wallpaper &wallpaper : store.wallpapers())
            distinct.insert(wallpaper.landscapePreviewPath);
        for (const Pack &pack : store.packs())
            distinct.insert(pack.previewPath);
        // More than 100 distinct paths means the prefetch needs at least three chunks of fifty.
        QVERIFY(distinct.size() > 100);
        // The prefetch runs on after reload() returns.
        QTRY_VERIFY(std::all_of(distinct.cbegin(), distinct.cend(), [&](const QString &path) { return previews->cached(path).has_value(); }));
        // With, say, 125 distinct paths, ceil(125 / 50.0) gives 3 signing calls, one per chunk.
        QCOMPARE(signingCalls(), int(std::ceil(distinct.size() / 50.0)));

        // Each lookup must already be resolved from the prefetched cache; the recount below shows
        // no further signing call went out.
        for (const QString &path : std::as_const(distinct)) {
            QCoro::Task<std::optional<QUrl>> lookUp = previews->url(path);
            QVERIFY(lookUp.isReady());
        }
        QCOMPARE(signingCalls(), int(std::ceil(distinct.size() / 50.0)));
    }

    void lookUpsWithinTheWindowGoOutInThreeCalls()
    {
        QStringList paths;
        // 60 wallpapers times two preview paths gives 120 lookups, all distinct as checked below.
        for (const Wallpaper &wallpaper : awaitTask(m_repo->publishedWallpapers()).mid(0, 60))
            paths << wallpaper.portraitPreviewPath << wallpaper.landscapePreviewPath;
        auto fresh = newPreviews();
        QCOMPARE(QSet<QString>(paths.cbegin(), paths.cend()).size(), 120);
        std::vector<QCoro::Task<std::optional<QUrl>>> lookUps;
        for (const QString &path : std::as_const(paths))
            lookUps.push_back(fresh->url(path));
        // The lookups stay pending until the fake clock passes the window; they then go out
        // together, and 120 paths in chunks of 50 need ceil(2.4) = 3 calls.
        m_clock.advance(PreviewURLProvider::coalescingWindow);
        for (auto &lookUp : lookUps)
            QVERIFY(awaitTask(std::move(lookUp)));
        QCOMPARE(signingCalls(), 3);
    }

    void userQueryAfterTheServerExpiredTheTokenRefreshesOnce()
    {
        const QString email = QStringLiteral("member@example.com");
        awaitTask(m_auth->sendOTP(email));
        const QJsonArray mails = m_store->send("GET", QStringLiteral("/__dev/outbox?email=") + email).array();
        awaitTask(m_auth->verifyOTP(email, mails.last().toObject().value(QStringLiteral("code")).toString()));
        QVERIFY(m_auth->isSignedIn());
        const QString userId = m_auth->session()->userId;
        // One entitlement row for the signed-in user, so the entitlements query below returns
        // exactly one id.
        m_store->store().context().db().run(
            QStringLiteral("INSERT INTO user_wallpaper_entitlements VALUES (?, 'w-0001', '2026-01-01T00:00:00Z')"), {userId});

        // Only the server's clock moves: the client still takes its token for valid.
        m_store->send("POST", QStringLiteral("/__dev/reset")); // counts from zero (and resets the server clock)
        // Two hours (7200 seconds) on the server clock only, so the server rejects the token while
        // the client still treats it as unexpired.
        m_store->advanceClock(2 * 3600);
        // Handing the token out must not use the stored session up.
        const std::optional<QString> first = awaitTask(m_authClient->currentAccessToken());
        QVERIFY(first && !first->isEmpty());
        // A second request returns the same token, so handing it out did not consume or replace
        // the stored session.
        QCOMPARE(awaitTask(m_authClient->currentAccessToken()), first);
        const QStringList ids = awaitTask(m_repo->entitlements());
        QCOMPARE(ids.size(), 1);
        const QJsonObject counts = m_store->send("GET", QStringLiteral("/__dev/requests")).object();
        // Two entitlement requests: the first is refused with the expired token and the second is
        // the retry after the single refresh counted below.
        QCOMPARE(counts.value(QStringLiteral("/rest/v1/user_wallpaper_entitlements")).toInt(), 2);
        QCOMPARE(counts.value(QStringLiteral("/auth/v1/token")).toInt(), 1);
        // Signs out so later tests do not start with this session.
        awaitTask(m_auth->signOut());
    }

    void secondStartWithTheStoreStoppedShowsPreviewsFromDisk()
    {
        const QString cacheDir = m_folder.filePath(QStringLiteral("Previews"));
        // Twelve paths keep the test short while still covering both wallpapers and packs when the
        // catalog has enough of each.
        const QStringList paths = catalogPaths().mid(0, 12);
        {
            // The provider and the first cache live in this block so both are gone before the
            // store is stopped.
            auto previews = newPreviews();
            awaitTask(previews->prefetch(paths));
            PreviewImageCache cache(cacheDir);
            for (const QString &path : paths) {
                PreviewURLProvider &signer = *previews;
                // The resolver signs a URL for the path; the 400 asks for an image whose longer
                // side is 400.
                QVERIFY(awaitTask(cache.image(path, 400, [&signer, path] { return signer.url(path); })));
            }
        }
        // Stops the store, so from here any attempt to sign or download would fail.
        m_store.reset();

        // A new cache over the same directory stands in for the next launch of the app.
        PreviewImageCache nextLaunch(cacheDir);
        int resolved = 0;
        for (const QString &path : paths) {
            // The resolver counts its calls and yields no URL, so each image returned must have
            // been read from disk.
            const std::optional<QImage> image = awaitTask(nextLaunch.image(path, 400, [&resolved]() -> QCoro::Task<std::optional<QUrl>> {
                ++resolved;
                co_return std::nullopt;
            }));
            QVERIFY(image);
            QCOMPARE(std::max(image->width(), image->height()), 400);
        }
        // No resolver call at all: every image was found on disk without asking for a URL.
        QCOMPARE(resolved, 0);
    }
};

QTEST_GUILESS_MAIN(CatalogIntegrationTest)
#include "CatalogIntegrationTest.moc"
