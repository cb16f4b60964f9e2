import QtQuick
import QtTest
import Zarnova
import "fakes"
import "helpers/Find.js" as Find

Item {
    width: 400
    height: 600

    Component { id: storeComponent; FakeStore {} }
    Component { id: libraryComponent; FakeLibrary {} }
    Component { id: authComponent; FakeAuth {} }
    Component { id: controllerComponent; FakeWallpaperController {} }
    Component { id: viewComponent; MenuBarView {} }

    TestCase {
        name: "MenuBarView"
        when: windowShown

        property var store
        property var library
        property var auth
        property var controller

        // A catalog of 20, "w1" the newest; the user owns the first `owned`.
        function make(signedIn, owned, subscription) {
            store = createTemporaryObject(storeComponent, null)
            const rows = []
            const ids = []
            for (let i = 1; i <= 20; ++i) {
                rows.push(store.wallpaper("w" + i, "Plate " + i))
                if (i <= owned)
                    ids.push("w" + i)
            }
            store.wallpapers = rows
            library = createTemporaryObject(libraryComponent, null, { ownedWallpaperIDs: ids,
                                                                      subscription: subscription })
            auth = createTemporaryObject(authComponent, null, { isSignedIn: signedIn })
            controller = createTemporaryObject(controllerComponent, null)
            const view = createTemporaryObject(viewComponent, parent, { auth: auth, library: library,
                                                                        wallpaperController: controller })
            view.state.store = store
            view.state.library = library
            return view
        }

        function test_twelveNewestTilesAndTheFirstSelected() {
            const view = make(true, 15, null)
            const tiles = Find.byObjectName(view, "recentTiles")
            compare(tiles.count, 12)
            compare(view.selected.id, "w1")
            compare(Find.byObjectName(view, "selectedTitle").text, "Plate 1")
            waitForRendering(tiles)
            verify(tiles.itemAtIndex(0).selected)
            verify(!tiles.itemAtIndex(1).selected)
            tiles.itemAtIndex(2).clicked()
            compare(view.selected.id, "w3")
            verify(Find.byName(view, "Plate 3").Accessible.checked)
        }

        function test_aSelectionIsNeverReplaced() {
            const view = make(true, 3, null)
            view.selected = store.wallpaper("w3", "Plate 3")
            library.ownedWallpaperIDs = ["w2", "w3"]
            compare(view.selected.id, "w3")
            library.ownedWallpaperIDs = ["w2"]
            compare(view.selected.id, "w3")
            compare(Find.byObjectName(view, "selectedTitle").text, "Plate 3")
        }

        function test_bodies_data() {
            return [
                { tag: "signed out", signedIn: false, owned: 0, subscription: null, body: "signedOut",
                  prompt: "Sign in from the main window to set your wallpapers.", lucky: false },
                { tag: "signed out, pool not yet cleared", signedIn: false, owned: 2, subscription: null,
                  body: "signedOut", prompt: "Sign in from the main window to set your wallpapers.", lucky: true },
                { tag: "member without purchases", signedIn: true, owned: 0,
                  subscription: { status: "active" }, body: "noWallpapers",
                  prompt: "No wallpapers yet — browse the store to get started.", lucky: true },
                { tag: "nothing at all", signedIn: true, owned: 0, subscription: null, body: "noWallpapers",
                  prompt: "No wallpapers yet — browse the store to get started.", lucky: false }
            ]
        }

        function test_bodies(data) {
            const view = make(data.signedIn, data.owned, data.subscription)
            compare(view.panel.body, data.body)
            compare(Find.byObjectName(view, "panelPrompt").text, data.prompt)
            verify(!Find.byObjectName(view, "quickSet").visible)
            compare(Find.byObjectName(view, "luckyRow").enabled, data.lucky)
        }

        function test_undoFollowsTheController() {
            const view = make(false, 0, null)
            const undo = Find.byObjectName(view, "undoRow")
            verify(!undo.enabled)
            controller.canUndo = true
            verify(undo.enabled)
            undo.clicked()
            compare(controller.undos, 1)
        }

        function test_quickSetIsBusyUntilTheSetEnds() {
            const view = make(true, 2, null)
            const button = Find.byObjectName(view, "setWallpaper")
            const lucky = Find.byObjectName(view, "luckyRow")
            button.clicked()
            compare(controller.applied, ["w1"])
            compare(button.text, "Setting…")
            compare(lucky.text, "Setting…")
            verify(!button.enabled)
            verify(!lucky.enabled)
            controller.lastOutcome = "Set for This Space."
            controller.isApplying = false
            compare(button.text, "Set Wallpaper")
            compare(lucky.text, "I’m Feeling Lucky")
            verify(button.enabled)
            verify(Find.byObjectName(view, "lastOutcome").visible)
        }

        function test_scopeFromThePanel() {
            const view = make(true, 2, null)
            Find.byName(view, "All Spaces").clicked()
            compare(controller.scope, "allSpaces")
            compare(UserDefaults.text("zn.defaultScope"), "allSpaces")
        }

        function test_hoverHighlightsOnlyEnabledRows() {
            const view = make(true, 2, null)
            const browse = Find.byObjectName(view, "browseRow")
            const undo = Find.byObjectName(view, "undoRow")
            mouseMove(browse, 10, 5)
            tryVerify(() => browse.hovered)
            compare(browse.background.color, Theme.quaternary)
            mouseMove(undo, 10, 5)
            tryVerify(() => !browse.hovered)
            compare(undo.background.color, Qt.rgba(0, 0, 0, 0))
            let browsed = 0
            view.browseRequested.connect(() => browsed += 1)
            browse.clicked()
            compare(browsed, 1)
        }
    }
}
