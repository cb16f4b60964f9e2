#pragma once

#include "Membership.h"
#include "Pack.h"
#include "Pricing.h"
#include "Wallpaper.h"

#include <QSet>
#include <QString>

#include <optional>

// What one catalog card shows: its preview, title, price and access flags. The flags are decided
// the same way on every screen that lists the catalog.
struct ItemCardModel {
    QString path;
    QString title;
    ResolvedPrice price;
    bool owned = false;
    std::optional<QString> subtitle;
    // A members-only item the user can neither use nor buy.
    bool locked = false;
    // Not owned, but usable through an active membership.
    bool includedWithSubscription = false;

    static ItemCardModel forWallpaper(const Wallpaper &wallpaper, qint64 defaultWallpaperPriceCents,
                                      const QSet<QString> &ownedWallpaperIDs,
                                      const QSet<QString> &subscriberOnlyWallpaperIDs, Membership membership);
    // `memberCount` is none when the pack has no membership entry.
    static ItemCardModel forPack(const Pack &pack, qint64 defaultPackPriceCents, bool isSubscriberOnly,
                                 std::optional<qsizetype> memberCount, Membership membership);

    // The card reads as one element: title, subtitle, then its access or its price.
    QString accessibilityLabel() const;

    bool operator==(const ItemCardModel &) const = default;
};
