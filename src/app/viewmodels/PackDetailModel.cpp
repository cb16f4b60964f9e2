/*
 * Builds a pack's detail model by resolving the pack's member ids against the catalog, and turns a
 * pack and a resolved price into a cart line.
 */
#include "PackDetailModel.h"

#include "PackMemberText.h"

PackDetailModel PackDetailModel::from(const Pack &pack, qint64 defaultPackPriceCents,
                                      const QHash<QString, QStringList> &packMembers,
                                      const QList<Wallpaper> &catalog, Membership membership, bool inCart)
{
    // A pack with no entry gets an empty id list, and so a count of 0.
    const QStringList ids = packMembers.value(pack.id);
    // The index holds pointers into catalog that are valid only during this call; members copies
    // each wallpaper out.
    QHash<QString, const Wallpaper *> byId;
    for (const Wallpaper &wallpaper : catalog)
        byId.insert(wallpaper.id, &wallpaper);
    QList<Wallpaper> members;
    // Members follow the pack's id order, and ids missing from the catalog are skipped.
    for (const QString &id : ids) {
        if (const Wallpaper *wallpaper = byId.value(id))
            members.append(*wallpaper);
    }
    // count is the number of ids, so it can exceed members.size() when the catalog lacks some of
    // them.
    return {
        .count = ids.size(),
        .members = members,
        .includedWithSubscription = membership == Membership::active,
        .price = resolvePrice(pack.priceCents, defaultPackPriceCents),
        .inCart = inCart,
    };
}

PackActionBar PackDetailModel::actionBar() const
{
    // Membership alone chooses the bar; inCart does not affect it.
    return includedWithSubscription ? PackActionBar::included : PackActionBar::purchase;
}

QString PackDetailModel::countText() const
{
    return packMemberText(count);
}

CartItem PackDetailModel::cartLine(const Pack &pack, const ResolvedPrice &price)
{
    // The line stores the resolved cents and sale flag rather than the pack's own price field.
    return {
        .kind = PurchaseKind::pack,
        .id = pack.id,
        .slug = pack.slug,
        .title = pack.title,
        .priceCents = price.cents,
        .onSale = price.isOnSale,
        .previewPath = pack.previewPath,
    };
}
