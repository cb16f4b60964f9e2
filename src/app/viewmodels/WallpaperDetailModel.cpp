/*
 * Derives the wallpaper sheet's flags, price and resolution text from ownership, membership and
 * the subscriber-only set, then chooses the action bar and progress row from those flags. Its cart
 * line copies the resolved price into a purchase entry.
 */
#include "WallpaperDetailModel.h"

#include <cmath>

WallpaperDetailModel WallpaperDetailModel::from(const Wallpaper &wallpaper, qint64 defaultWallpaperPriceCents,
                                                const QSet<QString> &ownedWallpaperIDs,
                                                const QSet<QString> &subscriberOnlyWallpaperIDs,
                                                Membership membership, bool inCart)
{
    const bool owned = ownedWallpaperIDs.contains(wallpaper.id);
    std::optional<QString> resolution;
    // Both landscape dimensions are needed; 3840 and 2160 give "3840 × 2160".
    if (wallpaper.landscapeWidth && wallpaper.landscapeHeight)
        resolution = QString::number(*wallpaper.landscapeWidth) + QStringLiteral(" × ")
            + QString::number(*wallpaper.landscapeHeight);
    return {
        .owned = owned,
        .includedWithSubscription = !owned && membership == Membership::active,
        .locked = !owned && subscriberOnlyWallpaperIDs.contains(wallpaper.id) && membership == Membership::none,
        .price = resolvePrice(wallpaper.priceCents, defaultWallpaperPriceCents),
        .resolutionText = resolution,
        .inCart = inCart,
    };
}

WallpaperActionBar WallpaperDetailModel::actionBar() const
{
    if (owned)
        return WallpaperActionBar::owned;
    if (includedWithSubscription)
        return WallpaperActionBar::included;
    if (locked)
        return WallpaperActionBar::locked;
    return WallpaperActionBar::purchase;
}

bool WallpaperDetailModel::showsProgress(bool busy, std::optional<double> downloadProgress) const
{
    // A progress of 0.42 shows the row; 1.0 or no value hides it, as does a wallpaper that is only
    // locked or for sale.
    return (owned || includedWithSubscription) && busy && downloadProgress && *downloadProgress < 1;
}

CartItem WallpaperDetailModel::cartLine(const Wallpaper &wallpaper, const ResolvedPrice &price)
{
    return {
        .kind = PurchaseKind::wallpaper,
        .id = wallpaper.id,
        .slug = wallpaper.slug,
        .title = wallpaper.title,
        .priceCents = price.cents,
        .onSale = price.isOnSale,
        .previewPath = wallpaper.landscapePreviewPath,
    };
}

QString progressPercentText(double progress)
{
    // Truncation, not rounding: 0.426 gives "42%" and 0.999 gives "99%".
    return QString::number(static_cast<qint64>(std::trunc(progress * 100))) + u'%';
}
