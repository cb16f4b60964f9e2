/*
 * Runs the work after a purchase as a coroutine: claims guest purchases, then syncs the library
 * once per entry of syncDelays after sleeping that delay on the injected clock.
 */
#include "PurchaseCompletion.h"

#include "AuthService.h"
#include "Clock.h"

#include <QPointer>

PurchaseCompletion::PurchaseCompletion(AuthService &auth, LibrarySync library, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_library(std::move(library))
    , m_clock(clock)
{
}

QCoro::Task<> PurchaseCompletion::finishPurchase()
{
    QPointer self(this);
    co_await m_auth.claimGuestPurchasesReporting();
    // With delays of 0, 2 and 3 seconds, the first sync starts at once, the second about 2 s after
    // the first ends and the third about 3 s after that; the QPointer checks stop the loop if the
    // object is gone.
    for (const std::chrono::seconds delay : syncDelays) {
        if (!self)
            co_return;
        if (delay.count() != 0)
            co_await m_clock.sleep(delay);
        if (!self)
            co_return;
        try {
            co_await m_library();
        } catch (const std::exception &) {
            // The library publishes its own sync error; the next refresh still runs.
        }
    }
}

void PurchaseCompletion::startFinishPurchase()
{
    // The returned task is not awaited, so the caller gets no signal when the syncs are done.
    finishPurchase();
}
