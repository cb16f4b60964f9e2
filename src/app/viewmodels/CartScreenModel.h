#pragma once

#include "Bundle.h"
#include "CartItem.h"
#include "SignInStatus.h"

#include <QList>
#include <QString>

#include <optional>

// One deal's nudge: how many more items unlock it, and how far along the cart is.
struct CartNudge {
    // "Add 1 more wallpaper to save 30%"
    QString text;
    // eligible ÷ threshold, 0 to 1.
    double progress = 0;

    bool operator==(const CartNudge &) const = default;
};

// What the checkout button shows.
enum class CheckoutButtonLabel { spinner, checkout, signInToCheckout };

// One cart line as its row shows it: the price stored in the line, never the discounted one.
struct CartRow {
    QString title;
    // "Wallpaper" or "Pack".
    QString kindText;
    bool onSale = false;
    QString priceText;
    QString removeAccessibleName;

    bool operator==(const CartRow &) const = default;
};

// The cart screen's rows, deal nudges and price summary, in US dollars.
struct CartScreenModel {
    QList<CartRow> rows;
    std::optional<CartNudge> wallpaperNudge;
    std::optional<CartNudge> packNudge;
    QString subtotalText;
    // "−$2.69" (with U+2212); none below one cent.
    std::optional<QString> discountText;
    QString totalText;

    static CartScreenModel from(const QList<CartItem> &items);
    // Shown while the deal is within reach of a cart that already counts toward it.
    static std::optional<CartNudge> nudge(const DealProgress &progress, const QString &noun);

    static CheckoutButtonLabel checkoutButtonLabel(bool isWorking, SignInStatus signIn);
    // The label's text; empty for the spinner.
    static QString checkoutButtonTitle(CheckoutButtonLabel label);
};
