import QtQuick
import QtTest
import Zarnova
import ZarnovaTest
import "fakes"

Item {
    width: 1000
    height: 800

    // Builds rows in the store's JSON form.
    FakeStore { id: rows }
    Component { id: browseComponent; BrowseGridView { anchors.fill: parent } }

    TestCase {
        name: "BrowseGridView"
        when: windowShown

        function make(filter, configure) {
            const state = {
                settings: rows.settings,
                wallpapers: [rows.wallpaper("w1", "Dunes at Dawn"), rows.wallpaper("w2", "Harbour", 99)],
                packs: [rows.pack("p1", "Forest Light")],
                packMembers: { p1: ["w1"] }
            }
            if (configure)
                configure(state)
            TestCatalog.load(state)
            return createTemporaryObject(browseComponent, parent, { filter: filter })
        }

        function test_searchNarrowsTheGrid() {
            const view = make("allWallpapers")
            compare(view.grid.count, 2)
            view.search = "dune"
            compare(view.grid.count, 1)
            compare(TestCatalog.rows(view.grid)[0].title, "Dunes at Dawn")
        }

        function test_cardsAreTheGridsRows() {
            const view = make("deals")
            const grid = findChild(view, "browseGrid")
            verify(grid)
            waitForRendering(grid)
            compare(grid.count, 1)
            const card = grid.itemAtIndex(0).children[0]
            compare(card.Accessible.name, "Harbour, On sale, $0.99, normally $2.99")
        }

        function test_packsSearchWithoutMatch() {
            const view = make("packs")
            compare(TestCatalog.rows(view.grid)[0].subtitle, "1 wallpaper")
            view.search = "zz"
            const panel = findChild(view, "browseEmpty")
            verify(panel)
            compare(panel.title, "No matches")
            compare(panel.message, "No packs match “zz”.")
            verify(!findChild(panel, "emptyStateAction").visible)
        }

        function test_noDeals() {
            const view = make("deals", function(state) { state.wallpapers = [rows.wallpaper("w1", "Dunes")] })
            const panel = findChild(view, "browseEmpty")
            compare(panel.title, "No deals right now")
            mouseClick(findChild(panel, "emptyStateAction"))
            compare(TestCatalog.reloads, 1)
        }

        function test_failedReloadShowsTheErrorOverTheGrid() {
            const view = make("allWallpapers", function(state) { state.loadError = "offline" })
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
