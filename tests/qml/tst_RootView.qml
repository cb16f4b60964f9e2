import QtQuick
import QtTest
import Zarnova
import "fakes"

Item {
    width: 1100
    height: 760

    Component { id: cartComponent; FakeCart {} }
    Component { id: authComponent; FakeAuth {} }
    Component { id: checkoutComponent; FakeCheckout {} }
    Component { id: linksComponent; FakeDeepLinks {} }
    Component { id: rootComponent; RootView { anchors.fill: parent } }

    TestCase {
        name: "RootView"
        when: windowShown

        property var cart
        property var auth
        property var checkout
        property var links

        function make() {
            cart = createTemporaryObject(cartComponent, null)
            auth = createTemporaryObject(authComponent, null)
            checkout = createTemporaryObject(checkoutComponent, null)
            links = createTemporaryObject(linksComponent, null)
            return createTemporaryObject(rootComponent, parent, {
                store: null, library: null, cart: cart, auth: auth, checkout: checkout, deepLinks: links
            })
        }

        function findByName(item, name) {
            if (item.Accessible && item.Accessible.name === name && item.visible)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findByName(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function findVisual(item, objectName) {
            if (!item)
                return null
            if (item.objectName === objectName)
                return item
            const kids = item.contentItem ? [item.contentItem] : []
            for (let i = 0; item.children && i < item.children.length; ++i)
                kids.push(item.children[i])
            for (const kid of kids) {
                const found = findVisual(kid, objectName)
                if (found)
                    return found
            }
            return null
        }

        function test_cartBadgeFollowsTheLines() {
            const root = make()
            waitForRendering(root)
            const row = findVisual(root, "row_cart")
            const badge = findVisual(row, "cartBadge")
            verify(!badge.shown)
            cart.addLine({ kind: "wallpaper", id: "w1", slug: "w1", title: "Dunes", priceCents: 299, onSale: false,
                           previewPath: "" })
            verify(badge.shown)
            compare(badge.count, 1)
            compare(row.Accessible.name, "Cart, 1")
            cart.items = []
            verify(!badge.shown)
            tryCompare(badge, "visible", false)
        }

        function test_accountMenuNamesTheAddress_data() {
            return [ { tag: "signed out", email: "", name: "Account", initials: "" },
                     { tag: "signed in", email: "jane.doe@example.com", name: "Account, jane.doe@example.com",
                       initials: "JA" },
                     { tag: "no letters", email: "12345@example.com", name: "Account, 12345@example.com",
                       initials: "" } ]
        }

        function test_accountMenuNamesTheAddress(data) {
            const root = make()
            auth.email = data.email
            auth.isSignedIn = data.email.length > 0
            const account = findByName(root, data.name)
            verify(account)
            compare(account.helpText, data.email.length > 0 ? data.email : "Account")
            compare(account.contentItem.initials, data.initials)
        }

        function test_checkoutAlertClearsTheErrorWhenDismissed() {
            const root = make()
            checkout.lastError = "The payment page could not be opened."
            const alert = findChild(root, "checkoutAlert")
            tryCompare(alert, "opened", true)
            alert.close()
            tryCompare(alert, "visible", false)
            compare(checkout.lastError, "")
        }

        function test_signInLinkAlertOpensTheSignInSheet() {
            const root = make()
            links.lastError = "This sign-in link has expired."
            const alert = findChild(root, "signInLinkAlert")
            tryCompare(alert, "opened", true)
            alert.actionChosen()
            alert.close()
            tryCompare(alert, "visible", false)
            compare(links.lastError, "")
            verify(root.showSignIn)
        }

        // Another account's sign-in link waits for the user: "Switch" confirms, "OK" declines.
        function test_accountSwitchAlertAsksBeforeSwitching_data() {
            return [ { tag: "switch", button: "Switch", confirmed: 1, declined: 0 },
                     { tag: "keep", button: "OK", confirmed: 0, declined: 1 } ]
        }
        function test_accountSwitchAlertAsksBeforeSwitching(data) {
            const root = make()
            auth.accountSwitchQuestion = "You're signed in as a@example.com. Sign out and sign in as b@example.com with this link?"
            const alert = findChild(root, "accountSwitchAlert")
            tryCompare(alert, "opened", true)
            const button = findByName(alert.contentItem, data.button)
            verify(button)
            button.clicked()
            tryCompare(alert, "visible", false)
            compare(auth.switchesConfirmed, data.confirmed)
            compare(auth.switchesDeclined, data.declined)
        }

        function test_signOutAlertShowsAFailedSignOut() {
            const root = make()
            auth.signOutError = "You're still signed in."
            const alert = findChild(root, "signOutAlert")
            tryCompare(alert, "opened", true)
            alert.close()
            tryCompare(alert, "visible", false)
            compare(auth.signOutError, "")
        }

        function test_eachSelectionCreatesItsScreen_data() {
            return [ { tag: "discover", selection: "discover", title: "Discover" },
                     { tag: "all", selection: "allWallpapers", title: "All Wallpapers" },
                     { tag: "packs", selection: "packs", title: "Packs" },
                     { tag: "deals", selection: "deals", title: "99¢ Deals" },
                     { tag: "cart", selection: "cart", title: "Your cart is empty" },
                     { tag: "library", selection: "library", title: "Sign in to see your library" },
                     { tag: "monthly", selection: "subscribe", title: "Zarnova Membership" } ]
        }

        function test_eachSelectionCreatesItsScreen(data) {
            const root = make()
            root.selection = data.selection
            verify(findByName(root, data.title))
        }
    }
}
