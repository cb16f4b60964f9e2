#pragma once

#include "CatalogStatus.h"
#include "Pack.h"
#include "Wallpaper.h"

#include <QList>

#include <optional>

// What the Discover page shows, in order of precedence: an error only while nothing is loaded,
// so a failed reload keeps the page.
enum class DiscoverContent { loadError, skeleton, page };

// The blocks of the Discover page, from the catalog in its order (newest first).
struct DiscoverLists {
    std::optional<Wallpaper> featured;
    QList<Wallpaper> newArrivals;
    QList<Wallpaper> deals;
    QList<Pack> packs;

    static constexpr qsizetype newArrivalsLimit = 10;
    static constexpr qsizetype packsLimit = 8;

    static DiscoverLists from(const QList<Wallpaper> &wallpapers, const QList<Pack> &packs,
                              qint64 defaultWallpaperPriceCents);
    static DiscoverContent content(const CatalogStatus &catalog);
};

// Wallpapers priced below the store default, in catalog order.
QList<Wallpaper> saleWallpapers(const QList<Wallpaper> &wallpapers, qint64 defaultWallpaperPriceCents);
