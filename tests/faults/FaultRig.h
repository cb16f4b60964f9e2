/*
 * Builds the application's network clients and services over a local StoreFixture, with short
 * time-outs and a clock that can be moved forward. The constructor creates each service from the
 * ones built before it. The unique_ptr members are declared after the plain members they
 * reference, so they are destroyed first. Helpers drive the store through its __dev endpoints:
 * they read the mail outbox to sign in, insert entitlement and subscription rows, inject and clear
 * faults, and count requests per path. Call signIn before grant or subscribe, because those insert
 * the stored userId.
 */
#pragma once

#include "AuthClient.h"
#include "AuthService.h"
#include "AuthServiceAuthorizer.h"
#include "AwaitTask.h"
#include "CheckoutService.h"
#include "Clock.h"
#include "DeepLinkHandler.h"
#include "DownloadService.h"
#include "FileSessionStorage.h"
#include "LibraryService.h"
#include "NotificationCenter.h"
#include "Notifier.h"
#include "PostgrestClient.h"
#include "PreviewFixtures.h"
#include "PreviewImageCache.h"
#include "PreviewURLProvider.h"
#include "RepositoryEntitlements.h"
#include "StoreFixture.h"
#include "StoreService.h"
#include "SupabaseRepository.h"
#include "WebAPIClient.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

// The machine's clock, set forward by `offset`: moved together with the store's clock, it lets
// access tokens expire without waiting an hour.
class ShiftedClock final : public Clock
{
public:
    // The offset is in seconds and is added on every call, so raising it shifts all later readings
    // without touching the system clock.
    QDateTime now() const override { return SystemClock::shared().now().addSecs(offset); }
    // Sleeping is not shifted: only the reported time moves.
    QCoro::Task<> sleep(std::chrono::milliseconds delay) override { return SystemClock::shared().sleep(delay); }

    // Accumulates, since expireAccessToken adds two hours on each call.
    qint64 offset = 0;
};

// Discards every post, so library work can run without showing anything.
class SilentNotifier final : public Notifier
{
public:
    void post(const QString &, const QString &) override {}
};

// Every client and service that talks to the network, composed as the application composes
// them, over a local store whose catalog has real preview images, with short time-outs.
class FaultRig
{
public:
    // Short limits, so a stalled answer ends the request quickly; the same two values also feed
    // the download limits below.
    static constexpr HttpTimeouts timeouts{std::chrono::milliseconds(300), std::chrono::seconds(10)};
    static inline const QString email = QStringLiteral("matrix@example.com");

    // store is the first declared member and is initialised in the member list, so the constructor
    // body can already use its URL and key.
    FaultRig() : store(withImages())
    {
        // Set to the store's base URL before any client is constructed.
        qputenv("ZN_SITE_URL", store.url(QString()).toUtf8());
        // Store prices that differ from the built-in fallback, so a published row shows.
        db().run(QStringLiteral("UPDATE app_settings SET default_wallpaper_price_cents = 149"));
        client = newAuthClient();
        // Each following line takes references to objects built on earlier lines, so these steps
        // cannot be reordered.
        auth = std::make_unique<AuthService>(*client, network, clock, timeouts);
        postgrest = std::make_unique<PostgrestClient>(*client, endpoint(), network, timeouts);
        repo = std::make_unique<SupabaseRepository>(*postgrest);
        web = std::make_unique<WebAPIClient>(*auth, network, timeouts, clock);
        previews = std::make_unique<PreviewURLProvider>(
            [web = web.get()](QStringList paths) { return web->previewURLs(std::move(paths)); }, clock);
        catalog = std::make_unique<StoreService>(*repo, *previews, clock);
        queries = std::make_unique<RepositoryEntitlements>(*repo);
        requests = std::make_unique<AuthServiceAuthorizer>(*auth);
        library = std::make_unique<LibraryService>(*queries, *requests, center, notifier, clock);
        checkout = std::make_unique<CheckoutService>(*web, center);
        // Downloads land in the temporary folder's Wallpapers subfolder, which filesBelow can
        // list.
        downloads = std::make_unique<DownloadService>(*requests, network, folder.filePath(QStringLiteral("Wallpapers")),
                                                      DownloadTimeouts{timeouts.idle, timeouts.total});
        images = std::make_unique<PreviewImageCache>(folder.filePath(QStringLiteral("Previews")), timeouts);
        links = std::make_unique<DeepLinkHandler>(
            *auth, *checkout, [this] { return library->sync(); }, center);
        // Counts only posts named znShouldResyncLibrary; any other name leaves resyncRequests
        // unchanged.
        QObject::connect(&center, &NotificationCenter::posted, [this](const QString &name) {
            if (name == znShouldResyncLibrary)
                ++resyncRequests;
        });
    }

    StoreDatabase &db() { return store.store().context().db(); }
    BackendEndpoint endpoint() const
    {
        return {QUrl(store.url(QString())), store.publishableKey(), QStringLiteral("zarnovalocalstoredev")};
    }
    // A client over the same session folder: what the next launch would build.
    std::unique_ptr<AuthClient> newAuthClient()
    {
        // Built over the same session storage and clock as the first client, so it finds any
        // session the earlier client stored.
        return std::make_unique<AuthClient>(endpoint(), network, sessions, clock,
                                            AuthClientOptions{.flow = AuthFlow::pkce, .timeouts = timeouts});
    }

    QString lastCode()
    {
        // Needs at least one mail to the rig's address in the outbox; the newest mail, last in the
        // array, supplies the code.
        const QJsonArray mails = store.send("GET", QStringLiteral("/__dev/outbox?email=") + email).array();
        return mails.last().toObject().value(QStringLiteral("code")).toString();
    }
    QString lastLink()
    {
        // Same outbox read as lastCode, but takes the link field of the newest mail.
        const QJsonArray mails = store.send("GET", QStringLiteral("/__dev/outbox?email=") + email).array();
        return mails.last().toObject().value(QStringLiteral("link")).toString();
    }

    // Signed in through the mailed code, owning w1.
    void signIn()
    {
        // sendOTP must finish first, so the outbox holds the mail that lastCode reads.
        await(auth->sendOTP(email));
        await(auth->verifyOTP(email, lastCode()));
        // Set before grant, which inserts this id.
        userId = auth->session()->userId;
        grant(QStringLiteral("w1"));
    }
    void grant(const QString &wallpaperId)
    {
        // userId is empty until signIn has run, so signIn must come first.
        db().run(QStringLiteral("INSERT INTO user_wallpaper_entitlements VALUES (?, ?, '2026-01-01T00:00:00.000Z')"),
                 {userId, wallpaperId});
    }
    void subscribe()
    {
        // Same precondition as grant: a signed-in userId.
        db().run(QStringLiteral("INSERT INTO subscriptions VALUES (?, 'active', 'monthly', '2026-01-01T00:00:00.000Z')"),
                 {userId});
    }

    // Moves the store's and the client's clocks past the access token's expiry.
    void expireAccessToken()
    {
        constexpr qint64 twoHours = 7200;
        // Both clocks move by the same 7200 seconds, so the store and the clients keep agreeing on
        // the time as the token's expiry passes.
        store.advanceClock(twoHours);
        clock.offset += twoHours;
    }

    // The fault object goes as JSON to the store's __dev/faults endpoint; clearFaults removes all
    // of them at once.
    void injectFault(const QJsonObject &fault) { store.send("POST", QStringLiteral("/__dev/faults"), QJsonDocument(fault).toJson()); }
    void clearFaults() { store.send("DELETE", QStringLiteral("/__dev/faults")); }
    int requestCount(const QString &path)
    {
        // The store answers with an object keyed by path; a path that was never requested is
        // absent, and toInt gives 0.
        return store.send("GET", QStringLiteral("/__dev/requests")).object().value(path).toInt();
    }

    // The stored session file's bytes; empty when there is none.
    QByteArray storedSession() { return sessions.readNow(client->storageKey()).value_or(QByteArray()); }

    // Files below `subfolder` of the app's data, relative, sorted.
    QStringList filesBelow(const QString &subfolder) const
    {
        const QString root = folder.filePath(subfolder);
        QStringList files;
        // Recurses into subfolders and includes hidden files; a missing root yields no entries and
        // an empty list.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        // Sorted so comparisons don't depend on the order of directory iteration.
        files.sort();
        return files;
    }

    // First member, so it is built first and destroyed last, after every client that talks to it.
    StoreFixture store;
    QTemporaryDir folder;
    // Uses folder, which is declared just above and so already exists.
    FileSessionStorage sessions{folder.filePath(QStringLiteral("Sessions"))};
    ShiftedClock clock;
    QNetworkAccessManager network;
    NotificationCenter center;
    SilentNotifier notifier;
    QString userId;
    int resyncRequests = 0;

    // Built in the constructor body and declared after the members they reference, so they are
    // destroyed before them.
    std::unique_ptr<AuthClient> client;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<PostgrestClient> postgrest;
    std::unique_ptr<SupabaseRepository> repo;
    std::unique_ptr<WebAPIClient> web;
    std::unique_ptr<PreviewURLProvider> previews;
    std::unique_ptr<StoreService> catalog;
    std::unique_ptr<RepositoryEntitlements> queries;
    std::unique_ptr<AuthServiceAuthorizer> requests;
    std::unique_ptr<LibraryService> library;
    std::unique_ptr<CheckoutService> checkout;
    std::unique_ptr<DownloadService> downloads;
    std::unique_ptr<PreviewImageCache> images;
    std::unique_ptr<DeepLinkHandler> links;

private:
    static StoreOptions withImages()
    {
        StoreOptions options;
        // 48 << 20 is 50,331,648 bytes, or 48 MiB.
        options.seedCatalog = seedWithImages;
        // Room for a fault whose answer is longer than any the clients keep.
        options.maxBodyBytes = 48 << 20;
        return options;
    }
};
