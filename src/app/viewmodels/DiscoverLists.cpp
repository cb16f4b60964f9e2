/*
 * Builds the Discover page's lists from the catalog and chooses between the page, its skeleton and
 * its error. The sale filter here is also used by the browse deals grid.
 */
#include "DiscoverLists.h"

#include "Pricing.h"

QList<Wallpaper> saleWallpapers(const QList<Wallpaper> &wallpapers, qint64 defaultWallpaperPriceCents)
{
    QList<Wallpaper> sale;
    for (const Wallpaper &wallpaper : wallpapers) {
        // A wallpaper counts as a deal when resolvePrice against the store default marks it on
        // sale.
        if (resolvePrice(wallpaper.priceCents, defaultWallpaperPriceCents).isOnSale)
            sale.append(wallpaper);
    }
    return sale;
}

DiscoverLists DiscoverLists::from(const QList<Wallpaper> &wallpapers, const QList<Pack> &packs,
                                  qint64 defaultWallpaperPriceCents)
{
    DiscoverLists lists;
    lists.deals = saleWallpapers(wallpapers, defaultWallpaperPriceCents);
    // first(n) needs n within the size, hence the min: a catalog of 4 gives 4 new arrivals, and
    // one of 25 gives 10.
    lists.newArrivals = wallpapers.first(std::min(wallpapers.size(), newArrivalsLimit));
    lists.packs = packs.first(std::min(packs.size(), packsLimit));
    // The featured slot prefers the first deal, falls back to the newest wallpaper, and stays
    // empty for an empty catalog.
    if (!lists.deals.isEmpty())
        lists.featured = lists.deals.first();
    else if (!wallpapers.isEmpty())
        lists.featured = wallpapers.first();
    return lists;
}

DiscoverContent DiscoverLists::content(const CatalogStatus &catalog)
{
    // When both an error and loading are set on an empty catalog, the error wins because it is
    // checked first.
    if (catalog.hasLoadError && catalog.isEmpty)
        return DiscoverContent::loadError;
    if (catalog.isLoading && catalog.isEmpty)
        return DiscoverContent::skeleton;
    return DiscoverContent::page;
}
