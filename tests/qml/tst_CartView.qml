import QtQuick
import QtTest
import Zarnova
import "fakes"
import "helpers/Find.js" as Find

Item {
    width: 900
    height: 700

    Component { id: cartComponent; FakeCart {} }
    Component { id: authComponent; FakeAuth {} }
    Component { id: checkoutComponent; FakeCheckout {} }
    Component { id: viewComponent; CartView { anchors.fill: parent } }

    TestCase {
        name: "CartView"
        when: windowShown

        property var cart
        property var auth
        property var checkout

        function line(id, cents, onSale) {
            return { kind: "wallpaper", id: id, slug: id, title: "Plate " + id, priceCents: cents,
                     onSale: onSale === true, previewPath: "" }
        }

        function make(signedIn, items) {
            cart = createTemporaryObject(cartComponent, null, { items: items })
            auth = createTemporaryObject(authComponent, null, { isSignedIn: signedIn, email: "jane@example.com" })
            checkout = createTemporaryObject(checkoutComponent, null)
            return createTemporaryObject(viewComponent, parent, { cart: cart, auth: auth, checkout: checkout })
        }

        function test_emptyCart() {
            const view = make(true, [])
            verify(Find.byName(view, "Your cart is empty"))
            verify(Find.byName(view, "Find something you love in the store."))
        }

        function test_twoFullPriceAndOneSale() {
            const view = make(true, [line("a", 299), line("b", 299), line("c", 99, true)])
            const nudge = Find.byObjectName(view, "wallpaperNudge")
            verify(nudge.visible)
            compare(nudge.deal.text, "Add 1 more wallpaper to save 30%")
            compare(Find.byObjectName(nudge, "dealProgress").value, 2 / 3)
            verify(!Find.byObjectName(view, "packNudge").visible)
            verify(!Find.byObjectName(view, "discountLine").visible)
            verify(Find.byName(view, "Subtotal, $6.97"))
            verify(Find.byName(view, "Total, $6.97"))
        }

        function test_threeFullPriceShowTheGreenDiscount() {
            const view = make(true, [line("a", 299), line("b", 299), line("c", 299)])
            verify(!Find.byObjectName(view, "wallpaperNudge").visible)
            const discount = Find.byObjectName(view, "discountLine")
            verify(discount.visible)
            compare(discount.value, "\u2212$2.70")
            compare(discount.color, Theme.green)
            verify(Find.byName(view, "Total, $6.27"))
        }

        function test_onlySaleItemsShowNoNudge() {
            const view = make(true, [line("a", 99, true), line("b", 99, true)])
            verify(!Find.byObjectName(view, "wallpaperNudge").visible)
            verify(!Find.byObjectName(view, "packNudge").visible)
        }

        function test_removingTheLastLineShowsTheEmptyPanel() {
            const view = make(true, [line("a", 299)])
            const remove = Find.byName(view, "Remove Plate a from cart")
            verify(remove)
            remove.clicked()
            compare(cart.items.length, 0)
            verify(Find.byObjectName(view, "cartEmpty").visible)
        }

        function test_signedOutOpensSignInWithoutARequest() {
            const view = make(false, [line("a", 299)])
            const button = Find.byObjectName(view, "checkoutButton")
            compare(button.text, "Sign in to Checkout")
            button.clicked()
            verify(view.showSignIn)
            compare(checkout.checkouts.length, 0)
        }

        function test_returnChecksOutAndTheSpinnerDisablesTheButton() {
            const view = make(true, [line("a", 299), line("b", 299)])
            const button = Find.byObjectName(view, "checkoutButton")
            compare(button.text, "Checkout")
            view.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(checkout.checkouts.length, 1)
            compare(checkout.checkouts[0].items.length, 2)
            compare(checkout.checkouts[0].email, "jane@example.com")
            verify(!button.enabled)
            verify(Find.byObjectName(view, "checkoutSpinner").visible)
            keyClick(Qt.Key_Return)
            compare(checkout.checkouts.length, 1)
            checkout.isWorking = false
            verify(button.enabled)
            compare(button.text, "Checkout")
        }
    }
}
