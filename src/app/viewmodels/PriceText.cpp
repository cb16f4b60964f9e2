/*
 * Builds the spoken form of a resolved price, adding the usual price only when it is on sale.
 */
#include "PriceText.h"

#include "Money.h"

QString priceAccessibilityText(const ResolvedPrice &price)
{
    if (!price.isOnSale)
        return Money::string(price.cents);
    return QStringLiteral("On sale, ") + Money::string(price.cents) + QStringLiteral(", normally ")
        + Money::string(price.defaultCents);
}
