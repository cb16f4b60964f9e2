#pragma once

#include "Subscription.h"

#include <optional>

// Whether the user may use members-only items right now.
enum class Membership { none, active };

inline Membership membershipOf(const std::optional<Subscription> &subscription)
{
    return subscription && subscription->isActive() ? Membership::active : Membership::none;
}
