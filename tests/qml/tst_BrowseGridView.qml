import QtQuick
import QtTest
import Zarnova
import "fakes"

Item {
    width: 1000
    height: 800

    Component { id: storeComponent; FakeStore {} }
    Component { id: browseComponent; BrowseGridView { anchors.fill: parent } }

    TestCase {
        name: "BrowseGridView"
        when: windowShown

        function make(filter, configure) {
            const store = createTemporaryObject(storeComponent, null)
            store.wallpapers = [store.wallpaper("w1", "Dunes at Dawn"), store.wallpaper("w2", "Harbour", 99)]
            store.packs = [store.pack("p1", "Forest Light")]
            store.packMembers = { p1: ["w1"] }
            if (configure)
                configure(store)
            const view = createTemporaryObject(browseComponent, parent, { filter: filter })
            view.state.store = store
            view.state.library = null
            view.state.cart = null
            return view
        }

        function test_searchNarrowsTheGrid() {
            const view = make("allWallpapers")
            compare(view.grid.items.length, 2)
            view.search = "dune"
            compare(view.grid.items.length, 1)
            compare(view.grid.items[0].title, "Dunes at Dawn")
        }

        function test_packsSearchWithoutMatch() {
            const view = make("packs")
            compare(view.grid.items[0].subtitle, "1 wallpaper")
            view.search = "zz"
            const panel = findChild(view, "browseEmpty")
            verify(panel)
            compare(panel.title, "No matches")
            compare(panel.message, "No packs match “zz”.")
            verify(!findChild(panel, "emptyStateAction").visible)
        }

        function test_noDeals() {
            const view = make("deals", function(store) { store.wallpapers = [store.wallpaper("w1", "Dunes")] })
            const panel = findChild(view, "browseEmpty")
            compare(panel.title, "No deals right now")
            mouseClick(findChild(panel, "emptyStateAction"))
            compare(view.state.store.reloads, 1)
        }

        function test_failedReloadShowsTheErrorOverTheGrid() {
            const view = make("allWallpapers", function(store) { store.loadError = "offline" })
            verify(findChild(view, "browseError"))
            compare(findChild(view, "browseError").title, "Can't reach the store")
        }

        function test_largerThumbnailsMeanFewerColumns() {
            const view = make("allWallpapers")
            const before = view.columns
            view.thumbSize = 320
            verify(view.columns < before)
            verify(view.columnWidth >= 320)
        }

        function test_titleAndPrompt() {
            compare(make("packs").navigationTitle, "Packs")
            compare(make("packs").grid.searchPrompt, "Search packs")
            compare(make("deals").navigationTitle, "99¢ Deals")
            compare(make("deals").grid.searchPrompt, "Search wallpapers")
        }
    }
}
