/*
 * Tells whether a checkout navigation reached the purchase confirmation path.
 */
#include "CheckoutNavigationPolicy.h"

bool CheckoutNavigationPolicy::isPurchaseConfirmation(const QUrl &url) const
{
    return url.path().contains(confirmationPath, Qt::CaseSensitive);
}
