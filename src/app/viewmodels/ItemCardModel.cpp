/*
 * Builds catalog cards for wallpapers and packs from the owned and members-only sets and the
 * membership, and turns a card into its spoken label. Prices come from resolvePrice against the
 * store default. accessibilityLabel reads the access flags in a fixed order of precedence.
 */
#include "ItemCardModel.h"

#include "PackMemberText.h"
#include "PriceText.h"

#include <QStringList>

ItemCardModel ItemCardModel::forWallpaper(const Wallpaper &wallpaper, qint64 defaultWallpaperPriceCents,
                                          const QSet<QString> &ownedWallpaperIDs,
                                          const QSet<QString> &subscriberOnlyWallpaperIDs, Membership membership)
{
    const bool owned = ownedWallpaperIDs.contains(wallpaper.id);
    // locked applies only to users with no membership, and an owned wallpaper is never marked
    // included, so its card reads as owned.
    return {
        .path = wallpaper.landscapePreviewPath,
        .title = wallpaper.title,
        .price = resolvePrice(wallpaper.priceCents, defaultWallpaperPriceCents),
        .owned = owned,
        .subtitle = std::nullopt,
        .locked = subscriberOnlyWallpaperIDs.contains(wallpaper.id) && membership == Membership::none,
        .includedWithSubscription = !owned && membership == Membership::active,
    };
}

ItemCardModel ItemCardModel::forPack(const Pack &pack, qint64 defaultPackPriceCents, bool isSubscriberOnly,
                                     std::optional<qsizetype> memberCount, Membership membership)
{
    // Packs are never marked owned here. For an active member, every pack is included,
    // members-only or not.
    return {
        .path = pack.previewPath,
        .title = pack.title,
        .price = resolvePrice(pack.priceCents, defaultPackPriceCents),
        .owned = false,
        .subtitle = packMemberSubtitle(memberCount),
        .locked = isSubscriberOnly && membership == Membership::none,
        .includedWithSubscription = membership == Membership::active,
    };
}

QString ItemCardModel::accessibilityLabel() const
{
    QStringList parts{title};
    if (subtitle)
        parts << *subtitle;
    // Owned wins over included, which wins over locked; the price is read only when none of them
    // applies. For example, an owned wallpaper titled "Dawn" reads "Dawn, Owned".
    if (owned)
        parts << QStringLiteral("Owned");
    else if (includedWithSubscription)
        parts << QStringLiteral("Included with subscription");
    else if (locked)
        parts << QStringLiteral("Subscribers only this month");
    else
        parts << priceAccessibilityText(price);
    return parts.join(QStringLiteral(", "));
}
