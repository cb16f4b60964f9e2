/*
 * Each sync either clears every property when signed out or runs both EntitlementQueries queries,
 * publishing the owned set and then the membership. A failure of either query keeps what was
 * already published and records a sync error through fail, setting needsReauth when the text looks
 * like a session problem. Syncs come from the timer loop started in the constructor, from resync
 * notifications and from startSync; Syncing counts overlapping syncs so isSyncing stays true until
 * the last one ends.
 */
#include "LibraryService.h"

#include "AppConfig.h"
#include "Clock.h"
#include "EntitlementQueries.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "Notifier.h"
#include "RequestAuthorizer.h"

#include <QPointer>

#include <algorithm>

namespace {

// How a failure's text gives away a rejected or expired session.
bool looksLikeSessionProblem(const QString &description)
{
    // Substring tests: "jwt" and "unauthorized" ignore case, so "HTTP 401 Unauthorized" matches on
    // two counts.
    return description.contains(QStringLiteral("jwt"), Qt::CaseInsensitive)
        || description.contains(QStringLiteral("unauthorized"), Qt::CaseInsensitive)
        || description.contains(QStringLiteral("401"));
}

}

class LibraryService::Syncing
{
public:
    explicit Syncing(LibraryService *service) : m_service(service)
    {
        // Only the step from zero running syncs to one, and back in the destructor, emits.
        if (m_service->m_runningSyncs++ == 0)
            emit m_service->isSyncingChanged();
    }
    ~Syncing()
    {
        // The QPointer skips the count when the service was destroyed while the sync was
        // suspended.
        if (m_service && --m_service->m_runningSyncs == 0)
            emit m_service->isSyncingChanged();
    }

private:
    QPointer<LibraryService> m_service;
};

LibraryService::LibraryService(EntitlementQueries &repo, const RequestAuthorizer &auth,
                               NotificationCenter &notifications, Notifier &notifier, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_repo(repo)
    , m_auth(auth)
    , m_notifier(notifier)
    , m_clock(clock)
{
    // Using this as the context drops the connection when the service is destroyed.
    connect(&notifications, &NotificationCenter::posted, this, [this](const QString &name) {
        if (name == znShouldResyncLibrary)
            startSync();
    });
    // The returned task is dropped; the loop keeps running on its own.
    startTimer();
}

LibraryService::~LibraryService() = default;

QStringList LibraryService::ownedWallpaperIDList() const
{
    // Sorted because the set has no stable order.
    QStringList ids(m_ownedWallpaperIDs.begin(), m_ownedWallpaperIDs.end());
    ids.sort();
    return ids;
}

QVariant LibraryService::subscriptionRecord() const
{
    return m_subscription ? QVariant(m_subscription->toJson().toVariantMap()) : QVariant();
}

// Ticks every interval from construction while the service lives.
QCoro::Task<> LibraryService::startTimer()
{
    QPointer self(this);
    Clock &clock = m_clock;
    for (;;) {
        auto tick = clock.sleep(syncInterval);
        co_await tick;
        // The service is reached only through self, checked after every sleep.
        if (!self)
            co_return;
        self->startSync();
    }
}

void LibraryService::startSync()
{
    sync();
}

QCoro::Task<> LibraryService::sync()
{
    // Signed out: everything is cleared without touching isSyncing or lastSyncedAt.
    if (!m_auth.isSignedIn()) {
        setOwned({});
        setSubscription(std::nullopt);
        setSyncError(std::nullopt);
        setNeedsReauth(false);
        co_return;
    }

    Syncing syncing(this);
    QPointer self(this);
    // Snapshot taken before any query, to count additions at the end.
    const QSet<QString> previous = m_ownedWallpaperIDs;
    // Both queries start now and run together.
    auto entitlements = m_repo.entitlements();
    auto subscription = m_repo.activeSubscription();

    QSet<QString> owned;
    try {
        const QStringList ids = co_await entitlements;
        // Duplicate ids collapse into one entry.
        owned = QSet<QString>(ids.begin(), ids.end());
    } catch (const std::exception &error) {
        if (self)
            fail(QString::fromUtf8(error.what()));
        // The subscription task, already started, is left unawaited.
        co_return;
    }
    if (!self)
        co_return;
    // Published before the membership is awaited, so a membership failure still leaves the new
    // owned set.
    setOwned(owned);

    std::optional<Subscription> membership;
    try {
        membership = co_await subscription;
    } catch (const std::exception &error) {
        if (self)
            fail(QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    setSubscription(membership);
    // lastSyncedAt advances only when both queries succeeded.
    m_lastSynced = m_clock.now();
    emit lastSyncedChanged();
    setSyncError(std::nullopt);
    setNeedsReauth(false);

    // E.g. previous {a, b} and owned {b, c, d} give added 2, announced as "2 new wallpapers added
    // to your library."
    const int added = int(std::count_if(owned.begin(), owned.end(), [&](const QString &id) { return !previous.contains(id); }));
    // An empty previous set counts as a first sync: the first sync after signing in or out, and a
    // library that had nothing, announce nothing.
    notifyNewItems(added, previous.isEmpty());
}

void LibraryService::fail(const QString &description)
{
    qCCritical(Log::app, "library sync failed: %s", qUtf8Printable(description));
    if (looksLikeSessionProblem(description)) {
        setNeedsReauth(true);
        setSyncError(sessionExpired);
    } else {
        // needsReauth is left as it was in this branch.
        setSyncError(refreshFailed);
    }
}

void LibraryService::notifyNewItems(int added, bool firstSync)
{
    if (added < 1 || firstSync)
        return;
    // The "s" is added only when added is not 1, e.g. "1 new wallpaper added to your library."
    const QString body = QStringLiteral("%1 new wallpaper%2 added to your library.")
                             .arg(added)
                             .arg(added == 1 ? QString() : QStringLiteral("s"));
    m_notifier.post(QString::fromLatin1(AppConfig::appName), body);
}

void LibraryService::setOwned(QSet<QString> ids)
{
    // Each setter emits only on a real change.
    if (ids == m_ownedWallpaperIDs)
        return;
    m_ownedWallpaperIDs = std::move(ids);
    emit ownedWallpaperIDsChanged();
}

void LibraryService::setSubscription(std::optional<Subscription> subscription)
{
    if (subscription == m_subscription)
        return;
    m_subscription = std::move(subscription);
    emit subscriptionChanged();
}

void LibraryService::setSyncError(std::optional<QString> error)
{
    if (error == m_syncError)
        return;
    m_syncError = std::move(error);
    emit syncErrorChanged();
}

void LibraryService::setNeedsReauth(bool needsReauth)
{
    if (needsReauth == m_needsReauth)
        return;
    m_needsReauth = needsReauth;
    emit needsReauthChanged();
}
