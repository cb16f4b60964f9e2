/*
 * Tests MembershipScreenModel, which builds a screen from app settings and an optional
 * subscription. The screen shows either two plan cards or a member card. The file also covers the
 * per-plan button states during a purchase and the capitalisedWords helper. Each slot has a
 * matching _data table, and QtTest runs the slot once per row, fetching each column by its name.
 */
#include "MembershipScreenModel.h"

#include <QTest>

using OptionalSubscription = std::optional<Subscription>;
using OptionalPlan = std::optional<SubscriptionPlan>;

// The membership screen's plan cards with their price fallbacks, and the member card.
class MembershipScreenModelTest : public QObject
{
    Q_OBJECT

private slots:
    void planCards_data();
    void planCards();
    void memberCard_data();
    void memberCard();
    void buttons_data();
    void buttons();
    void capitalised_data();
    void capitalised();
};

void MembershipScreenModelTest::planCards_data()
{
    QTest::addColumn<AppSettings>("settings");
    QTest::addColumn<QString>("monthly");
    QTest::addColumn<QString>("yearly");
    QTest::addColumn<QString>("creditsPerk");

    // The expected strings are the values AppSettings::fallback() must produce: $9.99 monthly,
    // $99.99 yearly and 5 credits a month.
    QTest::newRow("without the membership settings: the fallbacks")
        << AppSettings::fallback() << "$9.99" << "$99.99" << "5 credits / month to own any plate forever";
    // Starts from the fallback and overrides only the three priced fields, so everything else
    // stays as in the first row.
    AppSettings set = AppSettings::fallback();
    set.subscriptionMonthlyCents = 1000;
    set.subscriptionYearlyCents = 10050;
    set.yearlyMonthlyCredits = 8;
    // 1000 cents becomes "$10" because whole dollars drop ".00". 10050 cents keeps its cents as
    // "$100.50".
    QTest::newRow("from the settings, whole dollars without cents")
        << set << "$10" << "$100.50" << "8 credits / month to own any plate forever";
}

void MembershipScreenModelTest::planCards()
{
    QFETCH(AppSettings, settings);
    QFETCH(QString, creditsPerk);
    QFETCH(QString, monthly);
    QFETCH(QString, yearly);
    // With no subscription the model must offer the plan cards and hide the member card.
    const auto model = MembershipScreenModel::from(settings, std::nullopt);
    QVERIFY(!model.showsMemberCard);
    QCOMPARE(model.cards.size(), 2);
    // The card order is fixed: index 0 is monthly and index 1 is yearly.
    const PlanCard &m = model.cards[0];
    const PlanCard &y = model.cards[1];
    QCOMPARE(m.plan, SubscriptionPlan::monthly);
    QCOMPARE(m.priceText, monthly);
    QCOMPARE(m.period, QStringLiteral("/mo"));
    // The spoken price reuses the visible price text and appends the period in words.
    QCOMPARE(m.priceAccessibilityText, monthly + QStringLiteral(" per month"));
    QCOMPARE(m.chooseTitle, QStringLiteral("Choose Monthly"));
    QCOMPARE(m.badge, QStringLiteral("First month free"));
    QCOMPARE(y.plan, SubscriptionPlan::yearly);
    QCOMPARE(y.priceText, yearly);
    QCOMPARE(y.period, QStringLiteral("/yr"));
    QCOMPARE(y.priceAccessibilityText, yearly + QStringLiteral(" per year"));
    // QList::value returns an empty QString for a missing index, so a yearly card without a second
    // perk fails the compare instead of crashing.
    QCOMPARE(y.perks.value(1), creditsPerk);
    QCOMPARE(y.chooseTitle, QStringLiteral("Choose Yearly"));
}

void MembershipScreenModelTest::memberCard_data()
{
    QTest::addColumn<OptionalSubscription>("subscription");
    QTest::addColumn<bool>("memberCard");
    QTest::addColumn<QString>("planLine");

    // An empty expected plan line stands for "no plan line", because the test maps a missing line
    // to an empty string.
    QTest::newRow("no membership") << OptionalSubscription() << false << "";
    QTest::newRow("active yearly") << OptionalSubscription(Subscription{"active", "yearly"}) << true
                                   << "Yearly plan · active";
    // A "trialing" status still counts as a member and reads as "active". The plan "MONTHLY pro"
    // becomes "Monthly Pro".
    QTest::newRow("trialing, words capitalised")
        << OptionalSubscription(Subscription{"trialing", "MONTHLY pro"}) << true << "Monthly Pro plan · active";
    QTest::newRow("active without a plan: no plan line")
        << OptionalSubscription(Subscription{"active", std::nullopt}) << true << "";
    // The "canceled" status is not treated as membership, so the two plan cards come back.
    QTest::newRow("cancelled: the plan cards again")
        << OptionalSubscription(Subscription{"canceled", "monthly"}) << false << "";
}

void MembershipScreenModelTest::memberCard()
{
    QFETCH(OptionalSubscription, subscription);
    QFETCH(QString, planLine);
    // The settings are pinned to the fallback so that only the subscription varies between rows.
    const auto model = MembershipScreenModel::from(AppSettings::fallback(), subscription);
    QFETCH(bool, memberCard);
    QCOMPARE(model.showsMemberCard, memberCard);
    // The member card and the plan cards are exclusive: no cards when the member card shows, two
    // otherwise.
    QCOMPARE(model.cards.size(), memberCard ? 0 : 2);
    QCOMPARE(model.memberPlanLine.value_or(QString()), planLine);
}

void MembershipScreenModelTest::buttons_data()
{
    QTest::addColumn<OptionalPlan>("working");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("monthlyProgress");
    QTest::addColumn<bool>("yearlyProgress");
    // With no purchase in flight, both buttons are enabled and neither shows a spinner.
    QTest::newRow("idle") << OptionalPlan() << true << false << false;
    // While the yearly purchase runs, both buttons are disabled and only the yearly one shows
    // progress.
    QTest::newRow("yearly in flight") << OptionalPlan(SubscriptionPlan::yearly) << false << false << true;
}

void MembershipScreenModelTest::buttons()
{
    QFETCH(bool, enabled);
    QFETCH(bool, monthlyProgress);
    QFETCH(bool, yearlyProgress);
    QFETCH(OptionalPlan, working);
    const auto monthly = MembershipScreenModel::buttonState(SubscriptionPlan::monthly, working);
    const auto yearly = MembershipScreenModel::buttonState(SubscriptionPlan::yearly, working);
    QCOMPARE(monthly.enabled, enabled);
    // Both buttons must always share the same enabled state.
    QCOMPARE(yearly.enabled, monthly.enabled);
    QCOMPARE(monthly.showsProgress, monthlyProgress);
    QCOMPARE(yearly.showsProgress, yearlyProgress);
}

void MembershipScreenModelTest::capitalised_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("one word") << "yearly" << "Yearly";
    // Every letter after the first is lowered, so an all-caps word is normalised too.
    QTest::newRow("shouting") << "YEARLY" << "Yearly";
    // The run of two spaces survives, so words are not split and rejoined with single spaces.
    QTest::newRow("spaces kept") << "pro  yearly" << "Pro  Yearly";
    // Only spaces start a new word; a hyphen does not.
    QTest::newRow("hyphen is inside a word") << "semi-annual" << "Semi-annual";
    QTest::newRow("empty") << "" << "";
}

void MembershipScreenModelTest::capitalised()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(capitalisedWords(text), result);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The .moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(MembershipScreenModelTest)
#include "MembershipScreenModelTest.moc"
