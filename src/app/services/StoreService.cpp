/*
 * Loads the store catalog from the backend repository and keeps it in memory for QML and C++
 * readers. reload starts four repository requests at once, then awaits them in a fixed order,
 * publishing settings, wallpapers, packs and pack membership, each with its own signal as it
 * arrives. The members-only wallpaper set is derived last, from packs, membership and the current
 * UTC month. A failure stops at the part that failed: earlier parts stay published, later ones
 * keep their previous values, and the message goes to loadError. isLoading brackets the whole run,
 * and loadIfNeeded reads it to avoid starting a second load.
 */
#include "StoreService.h"

#include "Clock.h"
#include "Log.h"
#include "MonthKey.h"
#include "PackWallpaper.h"
#include "PreviewURLProvider.h"
#include "SupabaseRepository.h"

#include <QPointer>
#include <QTimeZone>

#include <algorithm>

StoreService::StoreService(SupabaseRepository &repo, PreviewURLProvider &previews, Clock &clock, QObject *parent)
    : QObject(parent), m_repo(repo), m_previews(previews), m_clock(clock)
{
}

QCoro::Task<> StoreService::reload()
{
    setLoading(true);
    setLoadError(std::nullopt);
    // Each resumption checks this pointer, because the service may be destroyed while a request is
    // awaited, and after that no member may be touched.
    QPointer<StoreService> self(this);

    // All four start now; leaving this scope early abandons those not yet awaited.
    QCoro::Task<AppSettings> settings = m_repo.appSettings();
    QCoro::Task<QList<Wallpaper>> wallpapers = m_repo.publishedWallpapers();
    QCoro::Task<QList<Pack>> packs = m_repo.publishedPacks();
    QCoro::Task<QList<PackWallpaper>> members = m_repo.packWallpapers();

    try {
        // Parts are awaited in this order so each is published as soon as the ones before it are;
        // a later part that finished first is taken without waiting.
        AppSettings newSettings = co_await std::move(settings);
        if (!self)
            co_return;
        m_settings = std::move(newSettings);
        emit settingsChanged();

        QList<Wallpaper> newWallpapers = co_await std::move(wallpapers);
        if (!self)
            co_return;
        m_wallpapers = std::move(newWallpapers);
        emit wallpapersChanged();

        QList<Pack> newPacks = co_await std::move(packs);
        if (!self)
            co_return;
        m_packs = std::move(newPacks);
        emit packsChanged();

        const QList<PackWallpaper> rows = co_await std::move(members);
        if (!self)
            co_return;
        // Membership must be published before publishSubscriberOnly, which looks members up by
        // pack id; that step runs only when all four parts arrived.
        publishMembers(rows);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        const QString description = QString::fromUtf8(error.what());
        qCCritical(Log::catalog, "catalog load failed: %s", qUtf8Printable(description));
        // co_return skips the end of the method, so loading is cleared here too; the members-only
        // set is left as it was.
        setLoadError(QStringLiteral("Couldn't load the store. ") + description);
        setLoading(false);
        co_return;
    }
    publishSubscriberOnly();

    // Landscape previews of the wallpapers come first, then the pack previews.
    QStringList paths;
    paths.reserve(m_wallpapers.size() + m_packs.size());
    for (const Wallpaper &wallpaper : std::as_const(m_wallpapers))
        paths.append(wallpaper.landscapePreviewPath);
    for (const Pack &pack : std::as_const(m_packs))
        paths.append(pack.previewPath);
    // Not awaited: grids may show while the catalog is being signed.
    m_previews.prefetch(paths);

    // Cleared only after the prefetch has been started, so loading ends once the catalog itself is
    // published.
    setLoading(false);
}

// Groups rows by pack id and orders each group by position. For example, rows (p1, w2, 2), (p1,
// w1, 1) and (p2, w3, 0) become {p1: [w1, w2], p2: [w3]}. A pack with no rows gets no key, and
// readers then get an empty list from value(). The whole map is replaced at once.
void StoreService::publishMembers(const QList<PackWallpaper> &rows)
{
    QHash<QString, QList<PackWallpaper>> groups;
    for (const PackWallpaper &row : rows)
        groups[row.packId].append(row);
    QHash<QString, QStringList> members;
    members.reserve(groups.size());
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        // Stable: equal positions keep the backend's order.
        std::stable_sort(it->begin(), it->end(),
                         [](const PackWallpaper &a, const PackWallpaper &b) { return a.position < b.position; });
        QStringList &ids = members[it.key()];
        for (const PackWallpaper &row : std::as_const(*it))
            ids.append(row.wallpaperId);
    }
    m_packMembers = std::move(members);
    emit packMembersChanged();
}

void StoreService::publishSubscriberOnly()
{
    // Computed once per call, so every pack is judged against the same month.
    const QString monthKey = currentMonthKey(m_clock.now(), QTimeZone::utc());
    QSet<QString> ids;
    for (const Pack &pack : std::as_const(m_packs)) {
        if (pack.isSubscriberOnly(monthKey)) {
            // A wallpaper in several members-only packs is counted once, because the result is a
            // set.
            for (const QString &id : m_packMembers.value(pack.id))
                ids.insert(id);
        }
    }
    m_subscriberOnly = std::move(ids);
    emit subscriberOnlyWallpaperIDsChanged();
}

QCoro::Task<> StoreService::loadIfNeeded()
{
    // Keyed on the wallpaper list: a failed load that got past the wallpapers does not load again
    // here, while a catalog that arrived with no wallpapers loads again on every call.
    if (m_wallpapers.isEmpty() && !m_isLoading)
        co_await reload();
}

void StoreService::requestReload()
{
    // The task is not kept, because the views that call this cannot await it; progress shows
    // through isLoading and loadError.
    reload();
}

void StoreService::requestLoadIfNeeded()
{
    loadIfNeeded();
}

bool StoreService::isSubscriberOnly(const Pack &pack) const
{
    return pack.isSubscriberOnly(currentMonthKey(m_clock.now(), QTimeZone::utc()));
}

bool StoreService::isSubscriberOnly(const QString &packId) const
{
    // Linear search over the published packs; an unknown id counts as not members-only.
    const auto pack = std::find_if(m_packs.cbegin(), m_packs.cend(), [&](const Pack &p) { return p.id == packId; });
    return pack != m_packs.cend() && isSubscriberOnly(*pack);
}

void StoreService::clearLoadError()
{
    setLoadError(std::nullopt);
}

void StoreService::setLoading(bool loading)
{
    // Signals only on a real change, so bindings are not re-evaluated needlessly.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void StoreService::setLoadError(std::optional<QString> error)
{
    if (m_loadError == error)
        return;
    m_loadError = std::move(error);
    emit loadErrorChanged();
}

QVariantMap StoreService::settingsForQml() const
{
    return m_settings.toJson().toVariantMap();
}

QVariantList StoreService::wallpapersForQml() const
{
    QVariantList list;
    list.reserve(m_wallpapers.size());
    for (const Wallpaper &wallpaper : m_wallpapers)
        list.append(wallpaper.toJson().toVariantMap());
    return list;
}

QVariantList StoreService::packsForQml() const
{
    QVariantList list;
    list.reserve(m_packs.size());
    for (const Pack &pack : m_packs)
        list.append(pack.toJson().toVariantMap());
    return list;
}

QVariantMap StoreService::packMembersForQml() const
{
    QVariantMap map;
    for (auto it = m_packMembers.cbegin(); it != m_packMembers.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QStringList StoreService::subscriberOnlyForQml() const
{
    // Sorted because a set has no defined order, and QML should see the same list for the same
    // set.
    QStringList ids(m_subscriberOnly.cbegin(), m_subscriberOnly.cend());
    ids.sort();
    return ids;
}
