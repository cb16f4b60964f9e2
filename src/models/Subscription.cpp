/*
 * Reads and writes the membership row and decides from its status text whether the membership
 * counts.
 */
#include "Subscription.h"

bool Subscription::isActive() const
{
    // Case-sensitive: any other status, an empty one included, is inactive.
    return status == u"active" || status == u"trialing" || status == u"past_due";
}

std::optional<Subscription> Subscription::fromJson(JsonRecordReader row, QString *error)
{
    Subscription subscription{.status = row.text("status"), .plan = row.optionalText("plan")};
    return row.result(std::move(subscription), error);
}

QJsonObject Subscription::toJson() const
{
    QJsonObject json{{QStringLiteral("status"), status}};
    insertIfPresent(json, "plan", plan);
    return json;
}
