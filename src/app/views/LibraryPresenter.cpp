/*
 * Turns the published catalog map into the library screen's and menu bar panel's maps. Each call
 * decodes the catalog afresh through Owned, runs a screen model over the decoded wallpapers, and
 * maps results back to the original row maps by id, so QML receives the rows it published. Enum
 * results become strings by indexing a fixed table.
 */
#include "LibraryPresenter.h"

#include "AppConfig.h"
#include "AppSettings.h"
#include "ItemCardModel.h"
#include "LibraryScreenModel.h"
#include "MenuBarPanelModel.h"
#include "Subscription.h"

#include <QJsonValue>

namespace {

// The parts of the published state these screens read, decoded once per call.
struct Owned {
    // Decoded wallpapers in catalog order; rows that fail to decode are left out.
    QList<Wallpaper> wallpapers;
    // The original row map of each decoded wallpaper, by id; a repeated id keeps the later row.
    QHash<QString, QVariantMap> records;
    QSet<QString> ownedIDs;
    Membership membership = Membership::none;
    qint64 defaultWallpaperPriceCents = AppSettings::fallback().defaultWallpaperPriceCents;

    explicit Owned(const QVariantMap &catalog)
    {
        // Reads the wallpapers, ownedWallpaperIDs, subscription and settings keys; missing keys
        // give an empty list, membership none and the fallback price.
        for (const QVariant &row : catalog.value(QStringLiteral("wallpapers")).toList()) {
            if (auto wallpaper = Wallpaper::fromJson(QJsonValue::fromVariant(row))) {
                records.insert(wallpaper->id, row.toMap());
                wallpapers << *wallpaper;
            }
        }
        for (const QString &id : catalog.value(QStringLiteral("ownedWallpaperIDs")).toStringList())
            ownedIDs.insert(id);
        const QVariant subscription = catalog.value(QStringLiteral("subscription"));
        // A missing or null subscription leaves membership none.
        if (subscription.isValid() && !subscription.isNull())
            membership = membershipOf(Subscription::fromJson(QJsonValue::fromVariant(subscription)));
        // Settings that do not decode keep the fallback default price.
        if (auto settings = AppSettings::fromJson(QJsonValue::fromVariant(catalog.value(QStringLiteral("settings")))))
            defaultWallpaperPriceCents = settings->defaultWallpaperPriceCents;
    }

    QVariantList recordsOf(const QList<Wallpaper> &list) const
    {
        QVariantList result;
        // An id with no record gives an empty map.
        for (const Wallpaper &wallpaper : list)
            result << records.value(wallpaper.id);
        return result;
    }

    QVariantMap ownedCard(const Wallpaper &wallpaper) const
    {
        // Cards are built for model.owned, so no subscriber-only set is passed and locked and
        // included are fixed false.
        const auto card = ItemCardModel::forWallpaper(wallpaper, defaultWallpaperPriceCents, ownedIDs, {}, membership);
        return {
            {QStringLiteral("kind"), QStringLiteral("wallpaper")},
            {QStringLiteral("id"), wallpaper.id},
            {QStringLiteral("slug"), wallpaper.slug},
            {QStringLiteral("path"), card.path},
            {QStringLiteral("title"), card.title},
            {QStringLiteral("subtitle"), QString()},
            {QStringLiteral("owned"), card.owned},
            {QStringLiteral("locked"), false},
            {QStringLiteral("includedWithSubscription"), false},
            {QStringLiteral("price"),
             QVariantMap{{QStringLiteral("cents"), card.price.cents},
                         {QStringLiteral("defaultCents"), card.price.defaultCents},
                         {QStringLiteral("isOnSale"), card.price.isOnSale}}},
            {QStringLiteral("accessibleName"), card.accessibilityLabel()},
            {QStringLiteral("item"), records.value(wallpaper.id)},
        };
    }
};

SignInStatus signInStatus(bool signedIn)
{
    return signedIn ? SignInStatus::signedIn : SignInStatus::signedOut;
}

}

QVariantMap LibraryPresenter::library(const QVariantMap &catalog, bool signedIn) const
{
    // Picked by the enum's integer value, so the strings must follow the declaration order of the
    // model's content cases.
    static const char *contents[] = {"signedOut", "emptyMember", "emptyNonMember", "grid"};
    const Owned state(catalog);
    const auto model = LibraryScreenModel::from(signInStatus(signedIn), state.wallpapers, state.ownedIDs,
                                                state.membership);
    QVariantList cards;
    for (const Wallpaper &wallpaper : model.owned)
        cards << state.ownedCard(wallpaper);
    // luckyPool goes back as original records, not cards.
    return {
        {QStringLiteral("content"), QString::fromLatin1(contents[int(model.content)])},
        {QStringLiteral("cards"), cards},
        {QStringLiteral("luckyPool"), state.recordsOf(model.luckyPool)},
        {QStringLiteral("countText"), model.countText()},
        {QStringLiteral("showsSubscriberBadge"), model.showsSubscriberBadge},
        {QStringLiteral("showsLuckyButton"), model.showsLuckyButton},
        {QStringLiteral("signedOutMessage"), LibraryScreenModel::signedOutMessage(AppConfig::siteURL())},
        {QStringLiteral("emptyMessage"), LibraryScreenModel::emptyMessage(state.membership)},
    };
}

QString LibraryPresenter::syncedText(const QVariant &lastSynced, const QDateTime &now) const
{
    std::optional<QDateTime> date;
    // An invalid or null variant means never synced; a missing text becomes an empty string.
    if (lastSynced.isValid() && !lastSynced.isNull())
        date = lastSynced.toDateTime();
    return LibraryScreenModel::syncedText(date, now).value_or(QString());
}

QString LibraryPresenter::syncErrorActionTitle(bool needsReauth) const
{
    return LibraryScreenModel::syncErrorActionTitle(LibraryScreenModel::syncErrorAction(needsReauth));
}

QString LibraryPresenter::setToastText(const QString &lastOutcome, const QString &scope) const
{
    // Any scope other than "allSpaces", an empty string included, counts as this space.
    return LibraryScreenModel::setToastText(lastOutcome,
                                            scope == QLatin1String("allSpaces") ? SetScope::allSpaces
                                                                                : SetScope::thisSpace);
}

QString LibraryPresenter::luckyToastText(const QString &lastOutcome) const
{
    return LibraryScreenModel::luckyToastText(lastOutcome);
}

QVariantMap LibraryPresenter::menuBar(const QVariantMap &catalog, bool signedIn) const
{
    // Indexed by the body enum's integer value, so the order must follow its declaration.
    static const char *bodies[] = {"signedOut", "noWallpapers", "quickSet"};
    const Owned state(catalog);
    const auto model = MenuBarPanelModel::from(signInStatus(signedIn), state.wallpapers, state.ownedIDs,
                                               state.membership);
    return {
        {QStringLiteral("body"), QString::fromLatin1(bodies[int(model.body)])},
        {QStringLiteral("ownedRecent"), state.recordsOf(model.ownedRecent)},
        {QStringLiteral("luckyPool"), state.recordsOf(model.luckyPool)},
    };
}

QVariant LibraryPresenter::panelSelection(const QVariantMap &current, const QVariantMap &panel) const
{
    // An empty current map means nothing is selected yet.
    std::optional<Wallpaper> selected;
    if (!current.isEmpty())
        selected = Wallpaper::fromJson(QJsonValue::fromVariant(current));
    // Only ownedRecent is filled, from the panel map; rows that fail to decode are skipped.
    MenuBarPanelModel model;
    const QVariantList recent = panel.value(QStringLiteral("ownedRecent")).toList();
    for (const QVariant &row : recent) {
        if (auto wallpaper = Wallpaper::fromJson(QJsonValue::fromVariant(row)))
            model.ownedRecent << *wallpaper;
    }
    const auto chosen = model.selection(selected);
    // No current selection and no recent wallpapers give a null QVariant.
    if (!chosen)
        return {};
    // The choice goes back as a raw map: the caller's own current map when one decoded, else the
    // panel's first recent row.
    if (selected)
        return current;
    return recent.first();
}
