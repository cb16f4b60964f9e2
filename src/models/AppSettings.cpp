/*
 * Holds the store's price settings: fallback gives fixed defaults, the subscription accessors fill
 * any unset value from the AppConfig constants, and fromJson and toJson convert to and from the
 * backend row's snake_case keys.
 */
#include "AppSettings.h"

#include "AppConfig.h"

AppSettings AppSettings::fallback()
{
    // The three subscription optionals stay empty here, so monthlyCents, yearlyCents and
    // monthlyCredits all answer with the AppConfig constants.
    return {.defaultWallpaperPriceCents = 99, .defaultPackPriceCents = 1299};
}

qint64 AppSettings::defaultCents(PurchaseKind kind) const
{
    // Any kind other than pack, wallpaper included, takes the wallpaper default.
    return kind == PurchaseKind::pack ? defaultPackPriceCents : defaultWallpaperPriceCents;
}

qint64 AppSettings::monthlyCents() const
{
    return subscriptionMonthlyCents.value_or(AppConfig::Subscription::monthlyAmountCents);
}

qint64 AppSettings::yearlyCents() const
{
    return subscriptionYearlyCents.value_or(AppConfig::Subscription::yearlyAmountCents);
}

qint64 AppSettings::monthlyCredits() const
{
    return yearlyMonthlyCredits.value_or(AppConfig::Subscription::yearlyMonthlyCredits);
}

std::optional<AppSettings> AppSettings::fromJson(JsonRecordReader row, QString *error)
{
    // Every field is read even after one fails; the reader keeps only the first fault, and result
    // then drops the whole record.
    AppSettings settings{
        .defaultWallpaperPriceCents = row.amount("default_wallpaper_price_cents"),
        .defaultPackPriceCents = row.amount("default_pack_price_cents"),
        .subscriptionMonthlyCents = row.optionalAmount("subscription_monthly_cents"),
        .subscriptionYearlyCents = row.optionalAmount("subscription_yearly_cents"),
        .yearlyMonthlyCredits = row.optionalInteger("yearly_monthly_credits"),
    };
    return row.result(std::move(settings), error);
}

QJsonObject AppSettings::toJson() const
{
    QJsonObject json{
        {QStringLiteral("default_wallpaper_price_cents"), defaultWallpaperPriceCents},
        {QStringLiteral("default_pack_price_cents"), defaultPackPriceCents},
    };
    insertIfPresent(json, "subscription_monthly_cents", subscriptionMonthlyCents);
    insertIfPresent(json, "subscription_yearly_cents", subscriptionYearlyCents);
    insertIfPresent(json, "yearly_monthly_credits", yearlyMonthlyCredits);
    return json;
}
