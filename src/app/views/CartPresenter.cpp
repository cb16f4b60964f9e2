/*
 * Converts the cart lines and membership state that QML holds as variant maps into the view-logic
 * types, runs the screen models over them, and flattens the results back into maps for binding.
 * Lines that do not decode are dropped, and every text comes from the screen models rather than
 * from here.
 */
#include "CartPresenter.h"

#include "CartScreenModel.h"
#include "MembershipScreenModel.h"

#include <QJsonValue>

namespace {

QVariant nudgeMap(const std::optional<CartNudge> &nudge)
{
    // An empty QVariant reaches QML as null, the no-nudge value.
    if (!nudge)
        return {};
    return QVariantMap{{QStringLiteral("text"), nudge->text}, {QStringLiteral("progress"), nudge->progress}};
}

}

QVariantMap CartPresenter::cart(const QVariantList &items, bool signedIn, bool isWorking) const
{
    QList<CartItem> lines;
    QVariantList maps;
    // maps keeps each accepted item beside its decoded line, so index i stays paired after
    // undecodable items are skipped; the original map is handed back as the row's line.
    for (const QVariant &item : items) {
        if (auto line = CartItem::fromJson(QJsonValue::fromVariant(item))) {
            lines << *line;
            maps << item;
        }
    }
    const auto model = CartScreenModel::from(lines);
    QVariantList rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Indexes model.rows with the line index, so row i is read as describing lines[i].
        const CartRow &row = model.rows[i];
        rows << QVariantMap{
            {QStringLiteral("id"), lines[i].id},
            {QStringLiteral("kind"), toRaw(lines[i].kind)},
            {QStringLiteral("title"), row.title},
            {QStringLiteral("kindText"), row.kindText},
            {QStringLiteral("onSale"), row.onSale},
            {QStringLiteral("priceText"), row.priceText},
            {QStringLiteral("previewPath"), lines[i].previewPath},
            {QStringLiteral("removeAccessibleName"), row.removeAccessibleName},
            {QStringLiteral("line"), maps[i]},
        };
    }
    // The button label depends only on the working flag and sign-in state, not on the lines;
    // showsSpinner is true for the spinner label.
    const auto label = CartScreenModel::checkoutButtonLabel(
        isWorking, signedIn ? SignInStatus::signedIn : SignInStatus::signedOut);
    return {
        {QStringLiteral("rows"), rows},
        {QStringLiteral("wallpaperNudge"), nudgeMap(model.wallpaperNudge)},
        {QStringLiteral("packNudge"), nudgeMap(model.packNudge)},
        {QStringLiteral("subtotalText"), model.subtotalText},
        {QStringLiteral("discountText"), model.discountText.value_or(QString())},
        {QStringLiteral("totalText"), model.totalText},
        {QStringLiteral("checkoutTitle"), CartScreenModel::checkoutButtonTitle(label)},
        {QStringLiteral("showsSpinner"), label == CheckoutButtonLabel::spinner},
    };
}

QVariantMap CartPresenter::membership(const QVariantMap &settingsMap, const QVariantMap &subscriptionMap,
                                      const QString &working) const
{
    // Starts from the fallback settings, so an empty map or one that fails to decode still gives
    // prices.
    AppSettings settings = AppSettings::fallback();
    if (auto decoded = AppSettings::fromJson(QJsonValue::fromVariant(settingsMap)))
        settings = *decoded;
    std::optional<Subscription> subscription;
    // An empty map skips decoding and leaves no subscription.
    if (!subscriptionMap.isEmpty())
        subscription = Subscription::fromJson(QJsonValue::fromVariant(subscriptionMap));
    const std::optional<SubscriptionPlan> workingPlan = fromRaw<SubscriptionPlan>(working);
    const auto model = MembershipScreenModel::from(settings, subscription);
    QVariantList cards;
    for (const PlanCard &card : model.cards) {
        // Each card's enabled and progress state compare its plan with the plan whose request
        // runs.
        const auto button = MembershipScreenModel::buttonState(card.plan, workingPlan);
        cards << QVariantMap{
            {QStringLiteral("plan"), toRaw(card.plan)},
            {QStringLiteral("title"), card.title},
            {QStringLiteral("badge"), card.badge},
            {QStringLiteral("priceText"), card.priceText},
            {QStringLiteral("period"), card.period},
            {QStringLiteral("priceAccessibilityText"), card.priceAccessibilityText},
            {QStringLiteral("perks"), card.perks},
            {QStringLiteral("chooseTitle"), card.chooseTitle},
            {QStringLiteral("enabled"), button.enabled},
            {QStringLiteral("showsProgress"), button.showsProgress},
        };
    }
    return {
        {QStringLiteral("showsMemberCard"), model.showsMemberCard},
        {QStringLiteral("memberPlanLine"), model.memberPlanLine.value_or(QString())},
        {QStringLiteral("cards"), cards},
    };
}
