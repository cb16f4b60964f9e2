/*
 * Builds the membership screen: a member card for an active subscription, otherwise a monthly and
 * a yearly plan card priced from the settings. Each plan button gets its enabled and progress
 * state from whichever plan's request is running, if any.
 */
#include "MembershipScreenModel.h"

#include "Money.h"

QString capitalisedWords(const QString &text)
{
    // Lowering first puts the rest of each word in lower case, and only word starts are raised:
    // "YEARLY pro" gives "Yearly Pro".
    QString result = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        // Any white space starts a new word and is left as it is, so "a  b" keeps both spaces.
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            result[i] = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

MembershipScreenModel MembershipScreenModel::from(const AppSettings &settings,
                                                  const std::optional<Subscription> &subscription)
{
    MembershipScreenModel model;
    // An active member gets no plan cards; cards stays empty.
    if (subscription && subscription->isActive()) {
        model.showsMemberCard = true;
        // Without a plan name, the member card shows with no plan line.
        if (subscription->plan)
            model.memberPlanLine = capitalisedWords(*subscription->plan) + QStringLiteral(" plan · active");
        return model;
    }
    // Each price is formatted once and shared by the price text and its spoken form.
    const QString monthly = Money::string(settings.monthlyCents());
    const QString yearly = Money::string(settings.yearlyCents());
    // The monthly card comes first, and the yearly perks include the monthly credit count from the
    // settings.
    model.cards = {
        PlanCard{
            .plan = SubscriptionPlan::monthly,
            .title = QStringLiteral("Monthly"),
            .badge = QStringLiteral("First month free"),
            .priceText = monthly,
            .period = QStringLiteral("/mo"),
            .priceAccessibilityText = monthly + QStringLiteral(" per month"),
            .perks = {QStringLiteral("Unlimited downloads of the whole catalog"),
                      QStringLiteral("A monthly pack of 10–15 wallpapers, yours to keep"),
                      QStringLiteral("Cancel anytime")},
            .chooseTitle = QStringLiteral("Choose Monthly"),
        },
        PlanCard{
            .plan = SubscriptionPlan::yearly,
            .title = QStringLiteral("Yearly"),
            .badge = QStringLiteral("Best value"),
            .priceText = yearly,
            .period = QStringLiteral("/yr"),
            .priceAccessibilityText = yearly + QStringLiteral(" per year"),
            .perks = {QStringLiteral("Everything in Monthly"),
                      QString::number(settings.monthlyCredits())
                          + QStringLiteral(" credits / month to own any plate forever"),
                      QStringLiteral("Two months free vs. monthly")},
            .chooseTitle = QStringLiteral("Choose Yearly"),
        },
    };
    return model;
}

PlanButtonState MembershipScreenModel::buttonState(SubscriptionPlan plan, std::optional<SubscriptionPlan> working)
{
    // Every button is disabled while any plan is working. An optional compares equal to a plan
    // only when it holds that plan, so with a yearly request running, the monthly button is
    // disabled and shows no progress.
    return {.enabled = !working, .showsProgress = working == plan};
}
