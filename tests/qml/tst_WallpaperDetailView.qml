import QtQuick
import QtTest
import Zarnova
import "fakes"
import "helpers/Find.js" as Find

Item {
    width: 900
    height: 760

    Component { id: storeComponent; FakeStore {} }
    Component { id: libraryComponent; FakeLibrary {} }
    Component { id: cartComponent; FakeCart {} }
    Component { id: authComponent; FakeAuth {} }
    Component { id: checkoutComponent; FakeCheckout {} }
    Component { id: controllerComponent; FakeWallpaperController {} }
    Component { id: detailComponent; WallpaperDetailView { anchors.fill: parent } }

    TestCase {
        name: "WallpaperDetailView"
        when: windowShown

        property var store
        property var library
        property var cart
        property var auth
        property var checkout
        property var controller

        function make(wallpaper) {
            store = createTemporaryObject(storeComponent, null)
            library = createTemporaryObject(libraryComponent, null)
            cart = createTemporaryObject(cartComponent, null)
            auth = createTemporaryObject(authComponent, null)
            checkout = createTemporaryObject(checkoutComponent, null)
            controller = createTemporaryObject(controllerComponent, null)
            const view = createTemporaryObject(detailComponent, parent, {
                wallpaper: wallpaper || store.wallpaper("w1", "Dunes"),
                auth: auth, checkout: checkout, wallpaperController: controller
            })
            view.state.store = store
            view.state.library = library
            view.state.cart = cart
            view.state.downloads = null
            return view
        }

        function visibleRow(view) {
            for (const name of ["setRow", "lockedRow", "purchaseRow"]) {
                if (findChild(view, name).visible)
                    return name
            }
            return ""
        }

        // Store text is only text: tags in a title are shown as written, never rendered or fetched.
        function test_titleWithTagsIsPlainText() {
            const title = "<b>Bold</b> <font color=\"red\">Red</font> <img src=\"http://127.0.0.1:9/track.png\">"
            const view = make({ id: "w1", slug: "w1", title: title, landscape_preview_path: "", portrait_preview_path: "",
                                landscape_file_path: "", portrait_file_path: "", is_published: true })
            const shown = Find.textsShowing(view, title)
            verify(shown.length > 0)
            for (const text of shown)
                compare(text.textFormat, Text.PlainText)
        }

        function test_addToCartWorksSignedOut() {
            const view = make()
            const add = findChild(view, "addToCart")
            mouseClick(add)
            compare(cart.items.length, 1)
            compare(cart.items[0].id, "w1")
            compare(cart.items[0].kind, "wallpaper")
            compare(add.text, "In Cart")
            verify(!add.enabled)
        }

        function test_signedOutActionsAskForSignIn_data() {
            return [ { tag: "Buy Now", button: "buyNow", owned: false, members: false },
                     { tag: "Set Wallpaper", button: "setWallpaper", owned: true, members: false },
                     { tag: "Own It Forever", button: "ownItForever", owned: false, members: true },
                     { tag: "Subscribe to Unlock", button: "subscribeToUnlock", owned: false, members: false,
                       locked: true } ]
        }

        function test_signedOutActionsAskForSignIn(data) {
            const view = make()
            if (data.owned)
                library.ownedWallpaperIDs = ["w1"]
            if (data.members)
                library.subscription = { status: "active" }
            if (data.locked)
                store.subscriberOnlyWallpaperIDs = ["w1"]
            const button = findChild(view, data.button)
            verify(button.visible)
            button.Accessible.pressAction()
            verify(view.showSignIn)
            compare(checkout.checkouts.length, 0)
            compare(checkout.subscriptions.length, 0)
            compare(controller.applied.length, 0)
        }

        function test_actionBarCases_data() {
            return [ { tag: "member, not owned", member: true, owned: false, locked: false, row: "setRow", ownIt: true },
                     { tag: "member, owned", member: true, owned: true, locked: false, row: "setRow", ownIt: false },
                     { tag: "non-member, members-only", member: false, owned: false, locked: true, row: "lockedRow" },
                     { tag: "non-member", member: false, owned: false, locked: false, row: "purchaseRow" } ]
        }

        function test_actionBarCases(data) {
            const view = make()
            library.subscription = data.member ? { status: "active" } : null
            library.ownedWallpaperIDs = data.owned ? ["w1"] : []
            store.subscriberOnlyWallpaperIDs = data.locked ? ["w1"] : []
            compare(visibleRow(view), data.row)
            if (data.row === "setRow") {
                compare(findChild(view, "ownItForever").visible, data.ownIt)
                compare(findChild(view, "accessBadge").text, data.owned ? "Owned" : "Included")
                if (data.ownIt)
                    compare(findChild(view, "ownItForever").text, "Own It Forever · $2.99")
            }
        }

        function test_signedInBuyNowChecksOutOneLine() {
            const view = make()
            auth.isSignedIn = true
            auth.email = "jane@example.com"
            mouseClick(findChild(view, "buyNow"))
            compare(checkout.checkouts.length, 1)
            compare(checkout.checkouts[0].items.length, 1)
            compare(checkout.checkouts[0].items[0].priceCents, 299)
            compare(checkout.checkouts[0].email, "jane@example.com")
        }

        function test_settingShowsProgressWhileDownloading() {
            const view = make()
            auth.isSignedIn = true
            library.ownedWallpaperIDs = ["w1"]
            const set = findChild(view, "setWallpaper")
            mouseClick(set)
            compare(controller.applied, ["w1"])
            compare(set.text, "Setting…")
            verify(!set.enabled)
            view.state.downloads = Qt.createQmlObject("import QtQuick; QtObject { property var progress: ({ w1: 0.42 }) }", view)
            verify(findChild(view, "progressRow").visible)
            controller.isApplying = false
            verify(!view.busy)
            verify(!findChild(view, "progressRow").visible)
        }

        function test_noResolutionWithoutBothDimensions() {
            const store0 = createTemporaryObject(storeComponent, null)
            const row = store0.wallpaper("w1", "Dunes")
            delete row.landscape_height
            const view = make(row)
            verify(!findChild(view, "resolutionChip").visible)
        }

        function test_escapeCloses() {
            const view = make()
            let closes = 0
            view.closeRequested.connect(function() { closes += 1 })
            findChild(view, "close").Accessible.pressAction()
            compare(closes, 1)
        }
    }
}
