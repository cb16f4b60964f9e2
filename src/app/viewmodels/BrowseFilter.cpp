/*
 * Filters and searches the sidebar's browse grids and decides what each grid shows. The wallpaper
 * and pack lists both go through titleMatches. The deals grid first narrows the catalog to sale
 * wallpapers with saleWallpapers, so a search inside deals only sees wallpapers priced below the
 * default. content picks skeleton, error, empty panel or grid from the catalog status and the
 * count left after filtering. emptyState then supplies that panel's text, keyed first on whether a
 * search is active.
 */
#include "BrowseFilter.h"

#include "DiscoverLists.h"

#include <QLocale>

bool BrowseGrid::titleMatches(const QString &title, const QString &search)
{
    // An empty search keeps every item without lowering any strings.
    if (search.isEmpty())
        return true;
    // Case folding in the user's locale; Qt offers no collator-based containment.
    const QLocale locale;
    // Both sides are lowered with the same default locale, so the search "OCE" matches "Ocean".
    // This is containment, not prefix matching, so "ean" matches too.
    return locale.toLower(title).contains(locale.toLower(search));
}

QList<Wallpaper> BrowseGrid::wallpapers(BrowseFilter filter, const QString &search, const QList<Wallpaper> &catalog,
                                        qint64 defaultWallpaperPriceCents)
{
    // Only the deals filter narrows the pool; any other filter searches the whole wallpaper
    // catalog, since packs are searched through packs().
    const QList<Wallpaper> pool =
        filter == BrowseFilter::deals ? saleWallpapers(catalog, defaultWallpaperPriceCents) : catalog;
    QList<Wallpaper> matching;
    // Matches are appended in pool order, so results keep catalog order.
    for (const Wallpaper &wallpaper : pool) {
        if (titleMatches(wallpaper.title, search))
            matching.append(wallpaper);
    }
    return matching;
}

QList<Pack> BrowseGrid::packs(const QString &search, const QList<Pack> &catalog)
{
    QList<Pack> matching;
    for (const Pack &pack : catalog) {
        if (titleMatches(pack.title, search))
            matching.append(pack);
    }
    return matching;
}

EmptyState BrowseGrid::emptyState(BrowseFilter filter, const QString &search)
{
    // A non-empty search outranks the filter's own empty text, and the deals grid is worded as
    // wallpapers: deals with the search "sky" gives "No wallpapers match “sky”." with no button.
    if (!search.isEmpty()) {
        const QString kind = filter == BrowseFilter::packs ? QStringLiteral("packs") : QStringLiteral("wallpapers");
        return {QStringLiteral("magnifyingglass"), QStringLiteral("No matches"),
                QStringLiteral("No ") + kind + QStringLiteral(" match “") + search + QStringLiteral("”."),
                std::nullopt};
    }
    // Without a search, every grid's panel offers a Refresh button.
    switch (filter) {
    case BrowseFilter::allWallpapers:
        return {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("No wallpapers yet"),
                QStringLiteral("Pull to refresh, or check back soon for new art."), QStringLiteral("Refresh")};
    case BrowseFilter::packs:
        return {QStringLiteral("square.stack.3d.up.slash"), QStringLiteral("No packs yet"),
                QStringLiteral("Curated collections will show up here."), QStringLiteral("Refresh")};
    case BrowseFilter::deals:
        return {QStringLiteral("tag"), QStringLiteral("No deals right now"),
                QStringLiteral("Sale wallpapers will appear here when they drop."), QStringLiteral("Refresh")};
    }
    Q_UNREACHABLE();
}

BrowseContent BrowseGrid::content(const CatalogStatus &catalog, qsizetype filteredCount)
{
    // The skeleton appears only while a first load has nothing to show, and it outranks an error
    // in that case. Once items exist, a reload keeps the other states.
    if (catalog.isLoading && catalog.isEmpty)
        return BrowseContent::skeleton;
    // Reached with items loaded or with nothing loading; either way the error panel replaces the
    // list.
    if (catalog.hasLoadError)
        return BrowseContent::loadError;
    // Zero means the filter or search removed everything, or the catalog loaded empty.
    return filteredCount == 0 ? BrowseContent::empty : BrowseContent::grid;
}

QString BrowseGrid::title(BrowseFilter filter)
{
    switch (filter) {
    case BrowseFilter::allWallpapers:
        return QStringLiteral("All Wallpapers");
    case BrowseFilter::packs:
        return QStringLiteral("Packs");
    case BrowseFilter::deals:
        return QStringLiteral("99¢ Deals");
    }
    Q_UNREACHABLE();
}

QString BrowseGrid::searchPrompt(BrowseFilter filter)
{
    // Deals searches wallpapers, so only the packs filter changes the prompt.
    return filter == BrowseFilter::packs ? QStringLiteral("Search packs") : QStringLiteral("Search wallpapers");
}
