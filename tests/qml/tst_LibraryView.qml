import QtQuick
import QtTest
import Zarnova
import "fakes"
import "helpers/Find.js" as Find

Item {
    width: 1000
    height: 700

    Component { id: storeComponent; FakeStore {} }
    Component { id: libraryComponent; FakeLibrary {} }
    Component { id: authComponent; FakeAuth {} }
    Component { id: controllerComponent; FakeWallpaperController {} }
    Component { id: viewComponent; LibraryView { anchors.fill: parent } }

    TestCase {
        name: "LibraryView"
        when: windowShown

        property var store
        property var library
        property var auth
        property var controller

        function make(signedIn, owned, subscription) {
            store = createTemporaryObject(storeComponent, null)
            store.wallpapers = [store.wallpaper("w1", "Dunes"), store.wallpaper("w2", "Harbour"),
                                store.wallpaper("w3", "Glacier")]
            library = createTemporaryObject(libraryComponent, null, { ownedWallpaperIDs: owned,
                                                                      subscription: subscription })
            auth = createTemporaryObject(authComponent, null, { isSignedIn: signedIn })
            controller = createTemporaryObject(controllerComponent, null)
            const view = createTemporaryObject(viewComponent, parent, { auth: auth, library: library,
                                                                        wallpaperController: controller })
            view.state.store = store
            view.state.library = library
            return view
        }

        function toolbar(view) {
            return createTemporaryObject(view.toolbarContent, view)
        }

        function test_signedOutShowsTheSignInPanelAndOnlyTheSlider() {
            const view = make(false, ["w1"], null)
            verify(Find.byName(view, "Sign in to see your library"))
            const message = view.screen.signedOutMessage
            verify(message.startsWith("Use the email you bought with at "))
            verify(/at [a-z0-9.-]+\.[a-z]+\.$/.test(message), message)
            verify(Find.byName(view, message))
            verify(!Find.byObjectName(view, "libraryGrid"))
            const bar = toolbar(view)
            verify(!Find.byName(bar, "I’m Feeling Lucky"))
            verify(Find.byName(bar, "Tile Size"))
            Find.byObjectName(view, "emptyStateAction").clicked()
            verify(view.showSignIn)
        }

        function test_emptyLibrary_data() {
            return [
                { tag: "member", subscription: { status: "active", plan: "monthly" }, lucky: true,
                  message: "Install any wallpaper from Discover while you’re subscribed. Buy one to keep it here forever." },
                { tag: "no membership", subscription: null, lucky: false,
                  message: "Wallpapers you buy show up here, ready to install." }
            ]
        }

        function test_emptyLibrary(data) {
            const view = make(true, [], data.subscription)
            verify(Find.byName(view, "Your library is empty"))
            verify(Find.byName(view, data.message))
            compare(Find.byName(toolbar(view), "I’m Feeling Lucky") !== null, data.lucky)
        }

        function test_countAgreesWithItsNoun_data() {
            return [ { tag: "one", owned: ["w2"], text: "1 wallpaper" },
                     { tag: "two", owned: ["w2", "w3"], text: "2 wallpapers" } ]
        }

        function test_countAgreesWithItsNoun(data) {
            const view = make(true, data.owned, null)
            compare(Find.byObjectName(view, "libraryCount").text, data.text)
            verify(!Find.byObjectName(view, "subscriberBadge").visible)
            compare(Find.byObjectName(view, "libraryGrid").count, data.owned.length)
        }

        function test_headerShowsBadgeAndSync() {
            const view = make(true, ["w1"], { status: "active", plan: "yearly" })
            verify(Find.byObjectName(view, "subscriberBadge").visible)
            verify(!Find.byObjectName(view, "syncedLabel").visible)
            library.lastSyncedAt = new Date(view.now.getTime() - 5 * 60 * 1000)
            compare(Find.byObjectName(view, "syncedLabel").text, "Synced 5 minutes ago")
            view.now = new Date(view.now.getTime() + 60 * 60 * 1000)
            compare(Find.byObjectName(view, "syncedLabel").text, "Synced 1 hour ago")
        }

        function test_syncErrorOffersSignInOrRetry() {
            const view = make(true, ["w1"], null)
            verify(!Find.byObjectName(view, "syncErrorRow").visible)
            library.syncError = "Your session has expired."
            library.needsReauth = true
            const button = Find.byObjectName(view, "syncErrorAction")
            compare(button.text, "Sign In…")
            const syncsBefore = library.syncs
            button.clicked()
            verify(view.showSignIn)
            view.showSignIn = false
            library.needsReauth = false
            compare(button.text, "Retry")
            button.clicked()
            compare(library.syncs, syncsBefore + 1)
            verify(!view.showSignIn)
        }

        function test_cardMenuSetsForAllSpacesAndToasts() {
            const view = make(true, ["w1", "w3"], null)
            const grid = Find.byObjectName(view, "libraryGrid")
            waitForRendering(grid)
            const card = grid.itemAtIndex(1)
            mouseClick(card, 20, 20, Qt.RightButton)
            const menu = card.contextMenu
            tryCompare(menu, "opened", true)
            compare(menu.count, 4)
            compare(menu.itemAt(0).text, "Set for This Space")
            compare(menu.itemAt(3).text, "Reveal in File Manager")
            // As a screen reader (and the end-to-end test) chooses it.
            menu.itemAt(1).Accessible.pressAction()
            tryCompare(menu, "opened", false)
            compare(controller.scope, "allSpaces")
            compare(UserDefaults.text("zn.defaultScope"), "allSpaces")
            compare(controller.applied, ["w3"])
            compare(view.toast.text, "")
            controller.isApplying = false
            compare(view.toast.text, "Set for All Spaces.")
        }

        function test_toastShowsTheOutcome() {
            const view = make(true, ["w1"], null)
            view.setWallpaper(view.screen.cards[0], "thisSpace")
            controller.lastOutcome = "Couldn’t reach the desktop."
            controller.isApplying = false
            compare(view.toast.text, "Couldn’t reach the desktop.")
            // A second set replaces the first toast.
            controller.lastOutcome = ""
            view.setWallpaper(view.screen.cards[0], "thisSpace")
            controller.isApplying = false
            compare(view.toast.text, "Set for This Space.")
            tryVerify(() => Find.byName(view, "Set for This Space.") !== null)
        }

        function test_luckyPicksFromThePool() {
            const view = make(true, [], { status: "active", plan: "monthly" })
            const lucky = Find.byName(toolbar(view), "I’m Feeling Lucky")
            lucky.clicked()
            compare(controller.luckyPools.length, 1)
            compare(controller.luckyPools[0].length, 3)
            controller.isApplying = false
            compare(view.toast.text, "Set a surprise wallpaper.")
        }

        function test_signedOutSetOpensSignIn() {
            const view = make(false, ["w1"], null)
            view.setWallpaper({ id: "w1", slug: "w1" }, "thisSpace")
            verify(view.showSignIn)
            compare(controller.applied.length, 0)
        }

        function test_sizeSliderChangesColumns() {
            const view = make(true, ["w1", "w2", "w3"], null)
            const wide = view.columns
            view.thumbSize = 320
            verify(view.columns < wide)
        }
    }
}
