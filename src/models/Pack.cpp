/*
 * Converts a pack to and from its backend row and decides whether a monthly pack is still for
 * members only.
 */
#include "Pack.h"

// Needs both the monthly flag and a month: with now "2026-03", month "2026-03" or "2026-04" is
// members-only, "2026-02" is not, and a monthly pack without a month never is.
bool Pack::isSubscriberOnly(const QString &nowMonthKey) const
{
    // Month keys are fixed-width, so text order is month order.
    return isMonthly && monthlyMonth && *monthlyMonth >= nowMonthKey;
}

std::optional<Pack> Pack::fromJson(JsonRecordReader row, QString *error)
{
    // Description and price may be absent; a present price must be a whole number, never below
    // zero.
    Pack pack{
        .id = row.text("id"),
        .slug = row.text("slug"),
        .title = row.text("title"),
        .description = row.optionalText("description"),
        .priceCents = row.optionalAmount("price_cents"),
        .previewPath = row.text("preview_path"),
        .isPublished = row.boolean("is_published"),
        .isMonthly = row.boolean("is_monthly"),
        .monthlyMonth = row.optionalText("monthly_month"),
    };
    return row.result(std::move(pack), error);
}

QJsonObject Pack::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("slug"), slug},
        {QStringLiteral("title"), title},
        {QStringLiteral("preview_path"), previewPath},
        {QStringLiteral("is_published"), isPublished},
        {QStringLiteral("is_monthly"), isMonthly},
    };
    insertIfPresent(json, "description", description);
    insertIfPresent(json, "price_cents", priceCents);
    insertIfPresent(json, "monthly_month", monthlyMonth);
    return json;
}
