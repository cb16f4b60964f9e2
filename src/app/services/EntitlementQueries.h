#pragma once

#include "Subscription.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

// The two backend queries a library sync makes for the signed-in user; the backend repository
// answers them. Both may throw.
class EntitlementQueries
{
public:
    virtual ~EntitlementQueries() = default;

    // Wallpaper ids the user is entitled to; duplicates allowed.
    virtual QCoro::Task<QStringList> entitlements() = 0;
    virtual QCoro::Task<std::optional<Subscription>> activeSubscription() = 0;
};
