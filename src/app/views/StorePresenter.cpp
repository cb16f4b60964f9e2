/*
 * Turns the QML catalog map and one wallpaper or pack record into the card and detail maps the
 * store's QML binds to. Each public call decodes the catalog map into a Catalog, which parses
 * settings, wallpapers, packs, membership, cart and progress once. It then hands those records to
 * ItemCardModel, WallpaperDetailModel or PackDetailModel and flattens each model's answers into
 * QVariantMaps. Records that fail to decode are skipped in lists, and a record passed in directly
 * that fails to decode yields an empty map. Enum values reach QML as their raw names or as fixed
 * strings.
 */
#include "StorePresenter.h"

#include "AppSettings.h"
#include "ItemCardModel.h"
#include "Money.h"
#include "MonthKey.h"
#include "PackDetailModel.h"
#include "PriceText.h"
#include "Subscription.h"
#include "WallpaperDetailModel.h"

#include <QDateTime>
#include <QJsonValue>
#include <QTimeZone>

namespace {

// The published state decoded into the domain records once per call.
struct Catalog {
    // Stays at the fallback when the settings entry is missing or fails to decode.
    AppSettings settings = AppSettings::fallback();
    QList<Wallpaper> wallpapers;
    // Parallel to wallpapers: index i of both holds the same record, as decoded and as its
    // original map, because a row is appended to both or to neither.
    QList<QVariantMap> wallpaperMaps;
    QList<Pack> packs;
    // Parallel to packs in the same way that wallpaperMaps is parallel to wallpapers.
    QList<QVariantMap> packMaps;
    QHash<QString, QStringList> packMembers;
    QSet<QString> subscriberOnly;
    QSet<QString> owned;
    // Stays none when the subscription entry is absent or null.
    Membership membership = Membership::none;
    QVariantList cartItems;
    QVariantMap downloadProgress;

    explicit Catalog(const QVariantMap &map)
    {
        if (auto decoded = AppSettings::fromJson(QJsonValue::fromVariant(map.value(QStringLiteral("settings")))))
            settings = *decoded;
        // Rows that fail to decode are dropped from both lists, which keeps them the same length.
        for (const QVariant &row : map.value(QStringLiteral("wallpapers")).toList()) {
            if (auto wallpaper = Wallpaper::fromJson(QJsonValue::fromVariant(row))) {
                wallpapers << *wallpaper;
                wallpaperMaps << row.toMap();
            }
        }
        for (const QVariant &row : map.value(QStringLiteral("packs")).toList()) {
            if (auto pack = Pack::fromJson(QJsonValue::fromVariant(row))) {
                packs << *pack;
                packMaps << row.toMap();
            }
        }
        const QVariantMap members = map.value(QStringLiteral("packMembers")).toMap();
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            packMembers.insert(it.key(), it.value().toStringList());
        for (const QString &id : map.value(QStringLiteral("subscriberOnlyWallpaperIDs")).toStringList())
            subscriberOnly.insert(id);
        for (const QString &id : map.value(QStringLiteral("ownedWallpaperIDs")).toStringList())
            owned.insert(id);
        const QVariant subscription = map.value(QStringLiteral("subscription"));
        // An absent key gives an invalid variant and a null value gives a null one; either leaves
        // membership at none.
        if (subscription.isValid() && !subscription.isNull())
            membership = membershipOf(Subscription::fromJson(QJsonValue::fromVariant(subscription)));
        cartItems = map.value(QStringLiteral("cartItems")).toList();
        downloadProgress = map.value(QStringLiteral("downloadProgress")).toMap();
    }

    // Matches a cart line by its kind's raw name together with its id; a line missing either key
    // never matches.
    bool inCart(PurchaseKind kind, const QString &id) const
    {
        const QString kindName = QString::fromLatin1(RawValues<PurchaseKind>::names[int(kind)]);
        for (const QVariant &line : cartItems) {
            const QVariantMap item = line.toMap();
            if (item.value(QStringLiteral("kind")).toString() == kindName && item.value(QStringLiteral("id")) == id)
                return true;
        }
        return false;
    }

    // Tells a pack unknown to packMembers (nullopt) apart from one that is listed with no members
    // (0).
    std::optional<qsizetype> memberCount(const QString &packId) const
    {
        if (!packMembers.contains(packId))
            return std::nullopt;
        return packMembers.value(packId).size();
    }
};

QVariantMap priceMap(const ResolvedPrice &price)
{
    return {{QStringLiteral("cents"), price.cents},
            {QStringLiteral("defaultCents"), price.defaultCents},
            {QStringLiteral("isOnSale"), price.isOnSale}};
}

// Inverse of priceMap; missing keys read as 0 and false.
ResolvedPrice priceFrom(const QVariantMap &map)
{
    return {map.value(QStringLiteral("cents")).toLongLong(), map.value(QStringLiteral("defaultCents")).toLongLong(),
            map.value(QStringLiteral("isOnSale")).toBool()};
}

// The record map the card was built from is passed through unchanged as item, and accessibleName
// comes from the card model.
QVariantMap cardMap(const ItemCardModel &card, PurchaseKind kind, const QString &id, const QVariantMap &item)
{
    return {
        {QStringLiteral("kind"), QString::fromLatin1(RawValues<PurchaseKind>::names[int(kind)])},
        {QStringLiteral("id"), id},
        {QStringLiteral("path"), card.path},
        {QStringLiteral("title"), card.title},
        {QStringLiteral("subtitle"), card.subtitle.value_or(QString())},
        {QStringLiteral("owned"), card.owned},
        {QStringLiteral("locked"), card.locked},
        {QStringLiteral("includedWithSubscription"), card.includedWithSubscription},
        {QStringLiteral("price"), priceMap(card.price)},
        {QStringLiteral("accessibleName"), card.accessibilityLabel()},
        {QStringLiteral("item"), item},
    };
}

QVariantMap wallpaperCardOf(const Wallpaper &wallpaper, const QVariantMap &item, const Catalog &catalog)
{
    const auto card = ItemCardModel::forWallpaper(wallpaper, catalog.settings.defaultWallpaperPriceCents,
                                                  catalog.owned, catalog.subscriberOnly, catalog.membership);
    return cardMap(card, PurchaseKind::wallpaper, wallpaper.id, item);
}

QVariantMap packCardOf(const Pack &pack, const QVariantMap &item, const Catalog &catalog)
{
    // Recomputed on every call from the current UTC month, so the same pack's subscriber-only
    // state, and with it its card, can change when the month turns.
    const QString month = currentMonthKey(QDateTime::currentDateTimeUtc(), QTimeZone::utc());
    const auto card = ItemCardModel::forPack(pack, catalog.settings.defaultPackPriceCents,
                                             pack.isSubscriberOnly(month), catalog.memberCount(pack.id),
                                             catalog.membership);
    return cardMap(card, PurchaseKind::pack, pack.id, item);
}

QVariantList wallpaperCards(const QList<Wallpaper> &list, const Catalog &catalog)
{
    // Maps each decoded wallpaper id to its original map; a later duplicate id replaces an earlier
    // one. A wallpaper not found there falls back to its own JSON form.
    QHash<QString, QVariantMap> items;
    for (qsizetype i = 0; i < catalog.wallpapers.size(); ++i)
        items.insert(catalog.wallpapers[i].id, catalog.wallpaperMaps[i]);
    QVariantList cards;
    for (const Wallpaper &wallpaper : list)
        cards << wallpaperCardOf(wallpaper, items.value(wallpaper.id, wallpaper.toJson().toVariantMap()), catalog);
    return cards;
}

QVariantMap cartLineMap(const CartItem &line)
{
    return line.toJson().toVariantMap();
}

}

QVariantMap StorePresenter::wallpaperCard(const QVariantMap &wallpaper, const QVariantMap &catalog) const
{
    // A record that fails to decode yields an empty map rather than a card.
    const auto decoded = Wallpaper::fromJson(QJsonValue::fromVariant(wallpaper));
    return decoded ? wallpaperCardOf(*decoded, wallpaper, Catalog(catalog)) : QVariantMap();
}

QVariantMap StorePresenter::packCard(const QVariantMap &pack, const QVariantMap &catalog) const
{
    const auto decoded = Pack::fromJson(QJsonValue::fromVariant(pack));
    return decoded ? packCardOf(*decoded, pack, Catalog(catalog)) : QVariantMap();
}

QVariantMap StorePresenter::wallpaperDetail(const QVariantMap &wallpaperMap, const QVariantMap &catalogMap,
                                            bool busy) const
{
    const auto wallpaper = Wallpaper::fromJson(QJsonValue::fromVariant(wallpaperMap));
    if (!wallpaper)
        return {};
    const Catalog catalog(catalogMap);
    const auto model = WallpaperDetailModel::from(*wallpaper, catalog.settings.defaultWallpaperPriceCents,
                                                  catalog.owned, catalog.subscriberOnly, catalog.membership,
                                                  catalog.inCart(PurchaseKind::wallpaper, wallpaper->id));
    // Indexed by the model's action-bar value, so the order of these names must match the order of
    // that enum.
    static const char *bars[] = {"owned", "included", "locked", "purchase"};
    const QVariant progressValue = catalog.downloadProgress.value(wallpaper->id);
    // A wallpaper with no downloadProgress entry has no progress. progress and progressText are
    // then built from 0, while an entry of 0.42 gives 0.42.
    const std::optional<double> progress =
        progressValue.isValid() ? std::optional<double>(progressValue.toDouble()) : std::nullopt;
    return {
        {QStringLiteral("owned"), model.owned},
        {QStringLiteral("includedWithSubscription"), model.includedWithSubscription},
        {QStringLiteral("locked"), model.locked},
        {QStringLiteral("price"), priceMap(model.price)},
        {QStringLiteral("resolutionText"), model.resolutionText.value_or(QString())},
        {QStringLiteral("inCart"), model.inCart},
        {QStringLiteral("actionBar"), QString::fromLatin1(bars[int(model.actionBar())])},
        {QStringLiteral("showsProgress"), model.showsProgress(busy, progress)},
        {QStringLiteral("progress"), progress.value_or(0)},
        {QStringLiteral("progressText"), progressPercentText(progress.value_or(0))},
        {QStringLiteral("cartLine"), cartLineMap(WallpaperDetailModel::cartLine(*wallpaper, model.price))},
    };
}

QVariantMap StorePresenter::packDetail(const QVariantMap &packMap, const QVariantMap &catalogMap) const
{
    const auto pack = Pack::fromJson(QJsonValue::fromVariant(packMap));
    if (!pack)
        return {};
    const Catalog catalog(catalogMap);
    // Members are resolved from packMembers against the decoded wallpapers, so a member id that
    // failed to decode has no card.
    const auto model = PackDetailModel::from(*pack, catalog.settings.defaultPackPriceCents, catalog.packMembers,
                                             catalog.wallpapers, catalog.membership,
                                             catalog.inCart(PurchaseKind::pack, pack->id));
    // Every pack action bar other than included is shown as purchase.
    return {
        {QStringLiteral("count"), model.count},
        {QStringLiteral("countText"), model.countText()},
        {QStringLiteral("members"), wallpaperCards(model.members, catalog)},
        {QStringLiteral("includedWithSubscription"), model.includedWithSubscription},
        {QStringLiteral("price"), priceMap(model.price)},
        {QStringLiteral("inCart"), model.inCart},
        {QStringLiteral("actionBar"),
         model.actionBar() == PackActionBar::included ? QStringLiteral("included") : QStringLiteral("purchase")},
        {QStringLiteral("cartLine"), cartLineMap(PackDetailModel::cartLine(*pack, model.price))},
    };
}

QString StorePresenter::money(qint64 cents) const
{
    return Money::string(cents);
}

QString StorePresenter::priceAccessibilityText(const QVariantMap &price) const
{
    // Rebuilds a ResolvedPrice from the map that priceMap produced for a card or detail.
    return ::priceAccessibilityText(priceFrom(price));
}
