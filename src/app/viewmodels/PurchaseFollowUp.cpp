/*
 * Runs the post-checkout steps: claims guest purchases once, then syncs the library after each
 * delay, at 0, 2 and 5 s.
 */
#include "PurchaseFollowUp.h"

#include "Clock.h"

QCoro::Task<> PurchaseFollowUp::run(Steps steps, Clock &clock)
{
    co_await steps.claimGuestPurchases();
    for (const std::chrono::milliseconds delay : syncDelays) {
        if (delay.count() > 0)
            co_await clock.sleep(delay);
        co_await steps.syncLibrary();
    }
}
