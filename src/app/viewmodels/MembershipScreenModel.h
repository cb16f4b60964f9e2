#pragma once

#include "AppSettings.h"
#include "Subscription.h"
#include "SubscriptionPlan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One plan card of the membership screen.
struct PlanCard {
    SubscriptionPlan plan = SubscriptionPlan::monthly;
    QString title;
    QString badge;
    QString priceText;
    QString period;
    // "$9.99 per month"
    QString priceAccessibilityText;
    QStringList perks;
    QString chooseTitle;

    bool operator==(const PlanCard &) const = default;
};

// How a plan's "Choose" button looks while requests run.
struct PlanButtonState {
    bool enabled = true;
    bool showsProgress = false;

    bool operator==(const PlanButtonState &) const = default;
};

// The membership screen: the member card for an active membership, otherwise the two plan cards
// priced from the settings (each with its fallback).
struct MembershipScreenModel {
    bool showsMemberCard = false;
    // "Yearly plan · active"; none when the membership names no plan.
    std::optional<QString> memberPlanLine;
    QList<PlanCard> cards;

    static MembershipScreenModel from(const AppSettings &settings, const std::optional<Subscription> &subscription);

    // While any plan's request runs both buttons are disabled; only that plan's shows progress.
    static PlanButtonState buttonState(SubscriptionPlan plan, std::optional<SubscriptionPlan> working);
};

// Every word with an upper-case first letter and the rest in lower case; words are separated by
// white space, which is kept.
QString capitalisedWords(const QString &text);
