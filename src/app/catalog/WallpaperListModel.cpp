/*
 * Keeps the wallpapers together with the owned ids, subscriber-only ids and download progress, all
 * keyed by wallpaper id, and builds each card from them only when it is read. Each setter works
 * out which ids changed before storing the new state, then signals only those rows with only the
 * roles that state feeds.
 */
#include "WallpaperListModel.h"

#include "AppSettings.h"

WallpaperListModel::WallpaperListModel(QObject *parent)
    : CardListModel(PurchaseKind::wallpaper, parent)
    , m_defaultPriceCents(AppSettings::fallback().defaultWallpaperPriceCents)
{
}

ItemCardModel WallpaperListModel::cardAt(qsizetype row) const
{
    return ItemCardModel::forWallpaper(m_wallpapers.at(row), m_defaultPriceCents, m_owned, m_subscriberOnly,
                                       membership());
}

std::optional<double> WallpaperListModel::downloadProgressAt(qsizetype row) const
{
    const auto progress = m_progress.find(m_wallpapers.at(row).id);
    // A wallpaper with no download under way has no progress value, which is not the same as 0.
    return progress == m_progress.cend() ? std::nullopt : std::optional<double>(*progress);
}

void WallpaperListModel::setWallpapers(QList<Wallpaper> wallpapers)
{
    replaceRows([&] { m_wallpapers = std::move(wallpapers); });
}

void WallpaperListModel::setDefaultPriceCents(qint64 cents)
{
    if (cents == m_defaultPriceCents)
        return;
    m_defaultPriceCents = cents;
    changeAllRows({PriceRole, OnSaleRole, AccessibleNameRole});
}

void WallpaperListModel::setOwned(QSet<QString> ids)
{
    // Worked out before the move, while the old set is still held.
    const QSet<QString> changed = changedIds(m_owned, ids);
    m_owned = std::move(ids);
    changeRows(changed, {OwnedRole, IncludedWithSubscriptionRole, AccessibleNameRole});
}

void WallpaperListModel::setSubscriberOnly(QSet<QString> ids)
{
    const QSet<QString> changed = changedIds(m_subscriberOnly, ids);
    m_subscriberOnly = std::move(ids);
    changeRows(changed, {LockedRole, AccessibleNameRole});
}

void WallpaperListModel::setDownloadProgress(QHash<QString, double> progress)
{
    // The first loop marks ids that are new or whose fraction moved; the second marks ids that
    // dropped out. Example: {a: 0.5} to {a: 0.7, b: 0.1} marks a and b, and a later {} marks both
    // again.
    QSet<QString> changed;
    for (auto it = progress.cbegin(); it != progress.cend(); ++it) {
        const auto before = m_progress.find(it.key());
        if (before == m_progress.cend() || *before != it.value())
            changed.insert(it.key());
    }
    for (auto it = m_progress.cbegin(); it != m_progress.cend(); ++it) {
        if (!progress.contains(it.key()))
            changed.insert(it.key());
    }
    m_progress = std::move(progress);
    changeRows(changed, {DownloadProgressRole});
}
