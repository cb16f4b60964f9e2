/*
 * Checks CartScreenModel::from, which turns cart lines into nudges toward the 30% wallpaper and
 * pack deals, per-line rows and dollar summary texts. It also checks the checkout button's title
 * for each sign-in and working state. Lines come from helpers whose defaults are $2.99 a wallpaper
 * and $12.99 a pack. A sale line counts toward the subtotal but not toward the deal.
 */
#include "CartScreenModel.h"

#include <QTest>

using Lines = QList<CartItem>;

// Fills every field from the id, so each row's title, slug and preview path can be predicted.
static CartItem line(PurchaseKind kind, const QString &id, qint64 cents, bool onSale = false)
{
    return {.kind = kind, .id = id, .slug = id, .title = QStringLiteral("Item ") + id, .priceCents = cents,
            .onSale = onSale, .previewPath = id + QStringLiteral(".jpg")};
}

static CartItem plate(const QString &id, qint64 cents = 299, bool onSale = false)
{
    return line(PurchaseKind::wallpaper, id, cents, onSale);
}

static CartItem pack(const QString &id, qint64 cents = 1299)
{
    return line(PurchaseKind::pack, id, cents);
}

// The cart's nudges toward the deals, its summary lines and the checkout button.
class CartScreenModelTest : public QObject
{
    Q_OBJECT

private slots:
    void nudgesAndSummary_data();
    void nudgesAndSummary();
    void rowsShowTheStoredPrice();
    void checkoutButton_data();
    void checkoutButton();
};

void CartScreenModelTest::nudgesAndSummary_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("wallpaperNudge");
    QTest::addColumn<double>("wallpaperProgress");
    QTest::addColumn<QString>("packNudge");
    QTest::addColumn<QString>("subtotal");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("total");

    // Worked: 2.99 + 2.99 + 0.99 = $6.97; the sale wallpaper does not count, so two of three are
    // toward the deal and one more is needed.
    QTest::newRow("two full-price and one sale wallpaper: one more, two thirds")
        << Lines{plate("a"), plate("b"), plate("c", 99, true)} << "Add 1 more wallpaper to save 30%" << 2.0 / 3.0
        << "" << "$6.97" << "" << "$6.97";
    QTest::newRow("one full-price wallpaper: two more, plural")
        << Lines{plate("a")} << "Add 2 more wallpapers to save 30%" << 1.0 / 3.0 << "" << "$2.99" << "" << "$2.99";
    // Worked: $8.97 less 30% gives a $2.70 discount, shown with a true minus sign, for a total of
    // $6.27.
    QTest::newRow("three full-price wallpapers: deal unlocked, green discount")
        << Lines{plate("a"), plate("b"), plate("c")} << "" << 0.0 << "" << "$8.97" << "\u2212$2.70" << "$6.27";
    QTest::newRow("only sale items: neither nudge")
        << Lines{plate("a", 99, true), plate("b", 99, true)} << "" << 0.0 << "" << "$1.98" << "" << "$1.98";
    QTest::newRow("one pack: one more pack")
        << Lines{pack("p")} << "" << 0.0 << "Add 1 more pack to save 30%" << "$12.99" << "" << "$12.99";
    // Worked: two packs unlock the pack deal, and $25.98 less $7.80 is $18.18.
    QTest::newRow("two packs: deal unlocked")
        << Lines{pack("p"), pack("q")} << "" << 0.0 << "" << "$25.98" << "\u2212$7.80" << "$18.18";
    // Whole-dollar amounts drop the cents, so an empty cart reads "$0".
    QTest::newRow("empty cart") << Lines{} << "" << 0.0 << "" << "$0" << "" << "$0";
}

void CartScreenModelTest::nudgesAndSummary()
{
    QFETCH(Lines, lines);
    QFETCH(double, wallpaperProgress);
    QFETCH(QString, subtotal);
    QFETCH(QString, total);
    QFETCH(QString, wallpaperNudge);
    QFETCH(QString, packNudge);
    QFETCH(QString, discount);
    const auto model = CartScreenModel::from(lines);
    // A nudge must exist exactly when the row expects text; progress is compared only then,
    // because rows without a nudge hold 0.
    QCOMPARE(model.wallpaperNudge.has_value(), !wallpaperNudge.isEmpty());
    if (model.wallpaperNudge) {
        QCOMPARE(model.wallpaperNudge->text, wallpaperNudge);
        QCOMPARE(model.wallpaperNudge->progress, wallpaperProgress);
    }
    // A missing pack nudge is compared as empty text.
    QCOMPARE(model.packNudge ? model.packNudge->text : QString(), packNudge);
    QCOMPARE(model.subtotalText, subtotal);
    QCOMPARE(model.discountText.value_or(QString()), discount);
    QCOMPARE(model.totalText, total);
}

void CartScreenModelTest::rowsShowTheStoredPrice()
{
    const auto model = CartScreenModel::from({plate("a"), plate("b"), plate("c", 99, true), pack("p")});
    QCOMPARE(model.rows.size(), 4);
    // The deal applies, but each row keeps the line's own price.
    QCOMPARE(model.rows[0], (CartRow{.title = "Item a", .kindText = "Wallpaper", .onSale = false, .priceText = "$2.99",
                                     .removeAccessibleName = "Remove Item a from cart"}));
    // The sale row shows its own $0.99 and its sale flag.
    QCOMPARE(model.rows[2].onSale, true);
    QCOMPARE(model.rows[2].priceText, QStringLiteral("$0.99"));
    QCOMPARE(model.rows[3].kindText, QStringLiteral("Pack"));
}

void CartScreenModelTest::checkoutButton_data()
{
    QTest::addColumn<bool>("working");
    QTest::addColumn<SignInStatus>("signIn");
    QTest::addColumn<QString>("title");
    QTest::newRow("signed out") << false << SignInStatus::signedOut << "Sign in to Checkout";
    QTest::newRow("signed in") << false << SignInStatus::signedIn << "Checkout";
    // While working, the button shows a spinner, so its title is empty.
    QTest::newRow("working: the spinner") << true << SignInStatus::signedIn << "";
}

void CartScreenModelTest::checkoutButton()
{
    QFETCH(bool, working);
    QFETCH(SignInStatus, signIn);
    QFETCH(QString, title);
    // The label is chosen first; the title is derived from it separately.
    const auto label = CartScreenModel::checkoutButtonLabel(working, signIn);
    QCOMPARE(CartScreenModel::checkoutButtonTitle(label), title);
}

QTEST_GUILESS_MAIN(CartScreenModelTest)
#include "CartScreenModelTest.moc"
