#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>

class Clock;

// What follows a completed checkout: purchases made as a guest are attached to the account, then
// the library is synchronised three times, at once and 2 and 5 s later, because the store's
// payment confirmation can reach the backend a little after the checkout page reports success.
class PurchaseFollowUp
{
public:
    struct Steps {
        std::function<QCoro::Task<>()> claimGuestPurchases;
        std::function<QCoro::Task<>()> syncLibrary;
    };

    // Pauses before each sync, in order.
    static constexpr std::chrono::milliseconds syncDelays[] = {std::chrono::seconds(0), std::chrono::seconds(2),
                                                               std::chrono::seconds(3)};

    // Neither step is expected to throw: both report their own failures.
    static QCoro::Task<> run(Steps steps, Clock &clock);
};
