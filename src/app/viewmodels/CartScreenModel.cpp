#include "CartScreenModel.h"

#include "Cart.h"
#include "CountedNoun.h"
#include "Money.h"

// Turns the cart's lines into the cart screen's display strings. Each line becomes a row priced
// from its own stored cents. progress() supplies the deal progress for both nudges, and bundle()
// supplies subtotal, discount and total, all formatted with Money::string. The checkout button's
// label is chosen separately from the working flag and the sign-in status, and its title follows
// from that label.
CartScreenModel CartScreenModel::from(const QList<CartItem> &items)
{
    CartScreenModel model;
    for (const CartItem &item : items) {
        // Rows keep the cart's order.
        model.rows << CartRow{
            .title = item.title,
            .kindText = item.kind == PurchaseKind::pack ? QStringLiteral("Pack") : QStringLiteral("Wallpaper"),
            .onSale = item.onSale,
            .priceText = Money::string(item.priceCents),
            .removeAccessibleName = QStringLiteral("Remove ") + item.title + QStringLiteral(" from cart"),
        };
    }
    const BundleProgress deals = progress(items);
    // The plates progress drives the wallpaper nudge.
    model.wallpaperNudge = nudge(deals.plates, QStringLiteral("wallpaper"));
    model.packNudge = nudge(deals.packs, QStringLiteral("pack"));
    const BundleResult result = bundle(items);
    model.subtotalText = Money::string(result.subtotalCents);
    // A zero or negative discount leaves the optional empty.
    if (result.discountCents >= 1)
        model.discountText = QStringLiteral("\u2212") + Money::string(result.discountCents);
    model.totalText = Money::string(result.totalCents);
    return model;
}

std::optional<CartNudge> CartScreenModel::nudge(const DealProgress &progress, const QString &noun)
{
    // Each guard hides the nudge. A threshold below 1 would divide by zero below, nothing
    // remaining means the deal already applies, and nothing eligible means the cart does not yet
    // count toward it.
    if (progress.threshold < 1 || progress.remaining < 1 || progress.eligible < 1)
        return std::nullopt;
    // Example: threshold 3, eligible 1, remaining 2 gives "Add 2 more wallpapers to save %1%",
    // with %1 taken from BundleRules::bundleDiscountPercent, and progress 1/3. min caps progress
    // at 1 when eligible exceeds threshold.
    return CartNudge{
        .text = QStringLiteral("Add ") + countedNoun(progress.remaining, QStringLiteral("more ") + noun)
            + QStringLiteral(" to save %1%").arg(BundleRules::bundleDiscountPercent),
        .progress = std::min(1.0, double(progress.eligible) / double(progress.threshold)),
    };
}

CheckoutButtonLabel CartScreenModel::checkoutButtonLabel(bool isWorking, SignInStatus signIn)
{
    // Working wins over sign-in, so the spinner shows even when signed out.
    if (isWorking)
        return CheckoutButtonLabel::spinner;
    return signIn == SignInStatus::signedIn ? CheckoutButtonLabel::checkout : CheckoutButtonLabel::signInToCheckout;
}

QString CartScreenModel::checkoutButtonTitle(CheckoutButtonLabel label)
{
    switch (label) {
    case CheckoutButtonLabel::spinner:
        return {};
    case CheckoutButtonLabel::checkout:
        return QStringLiteral("Checkout");
    case CheckoutButtonLabel::signInToCheckout:
        return QStringLiteral("Sign in to Checkout");
    }
    // Reached only for a value outside the enum.
    return {};
}
