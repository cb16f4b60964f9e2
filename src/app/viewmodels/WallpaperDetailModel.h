#pragma once

#include "CartItem.h"
#include "Membership.h"
#include "Pricing.h"
#include "Wallpaper.h"

#include <QSet>
#include <QString>

#include <optional>

// Which button row the wallpaper sheet's action bar shows, first case that applies.
enum class WallpaperActionBar { owned, included, locked, purchase };

// What the wallpaper sheet derives from the services' published state.
struct WallpaperDetailModel {
    bool owned = false;
    bool includedWithSubscription = false;
    bool locked = false;
    ResolvedPrice price;
    // "3840 × 2160"; none when a landscape dimension is missing.
    std::optional<QString> resolutionText;
    bool inCart = false;

    static WallpaperDetailModel from(const Wallpaper &wallpaper, qint64 defaultWallpaperPriceCents,
                                     const QSet<QString> &ownedWallpaperIDs,
                                     const QSet<QString> &subscriberOnlyWallpaperIDs, Membership membership,
                                     bool inCart);

    WallpaperActionBar actionBar() const;
    // The download row shows while a set runs for an item the user may set and its download is unfinished.
    bool showsProgress(bool busy, std::optional<double> downloadProgress) const;

    static CartItem cartLine(const Wallpaper &wallpaper, const ResolvedPrice &price);
};

// "42%": the fraction truncated to a whole percent.
QString progressPercentText(double progress);
