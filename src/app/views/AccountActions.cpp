/*
 * Exposes account operations to QML; each casts the given QObject to its service and does nothing
 * when the type is wrong. Sign-in forms get request functions holding a guarded pointer to the
 * auth service.
 */
#include "AccountActions.h"

#include "AuthService.h"
#include "CheckoutService.h"

#include <QPointer>
#include <QQmlEngine>

#include <stdexcept>

SignInForm *AccountActions::newSignInForm(QObject *authObject) const
{
    // Guarded, so the captured requests notice a deleted service and throw, which the form reports
    // as a failed request.
    const QPointer<AuthService> auth = qobject_cast<AuthService *>(authObject);
    if (!auth)
        return nullptr;
    auto *form = new SignInForm({
        [auth](QString email) -> QCoro::Task<> {
            if (!auth)
                throw std::runtime_error("signed-in state is gone");
            co_await auth->sendOTP(email);
        },
        [auth](QString email, QString code) -> QCoro::Task<> {
            if (!auth)
                throw std::runtime_error("signed-in state is gone");
            co_await auth->verifyOTP(email, code);
        },
    });
    // The form has no parent; QML's garbage collector deletes it once unreferenced.
    QQmlEngine::setObjectOwnership(form, QQmlEngine::JavaScriptOwnership);
    return form;
}

void AccountActions::signOut(QObject *authObject) const
{
    if (auto *auth = qobject_cast<AuthService *>(authObject))
        auth->signOut();
}

void AccountActions::retryClaim(QObject *authObject) const
{
    if (auto *auth = qobject_cast<AuthService *>(authObject))
        auth->claimGuestPurchasesReporting();
}

void AccountActions::manageSubscription(QObject *checkoutObject) const
{
    const QPointer<CheckoutService> checkout = qobject_cast<CheckoutService *>(checkoutObject);
    if (!checkout)
        return;
    // The pointer is a parameter, not a capture, so it lives in the coroutine frame after this
    // temporary lambda ends; failures are dropped here.
    [](QPointer<CheckoutService> checkout) -> QCoro::Task<> {
        try {
            QCoro::Task<> opening = checkout->manageSubscription();
            co_await opening;
        } catch (const std::exception &) {
        }
    }(checkout);
}
