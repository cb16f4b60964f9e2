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
    Component { id: discoverComponent; DiscoverView { anchors.fill: parent } }

    TestCase {
        name: "DiscoverView"
        when: windowShown

        function make(configure) {
            const state = { settings: rows.settings }
            configure(state)
            TestCatalog.load(state)
            return createTemporaryObject(discoverComponent, parent)
        }

        function test_heroIsTheNewestSale() {
            const view = make(function(state) {
                state.wallpapers = [rows.wallpaper("w1", "Newest"), rows.wallpaper("w2", "Sale one", 99),
                                    rows.wallpaper("w3", "Sale two", 99)]
            })
            compare(view.sections.content, "page")
            tryCompare(view.sections.featured, "count", 1)
            compare(TestCatalog.rows(view.sections.featured)[0].title, "Sale one")
            compare(view.sections.deals.count, 2)
            tryVerify(function() { return findChild(view, "hero") && findChild(view, "hero").visible })
            compare(findChild(view, "hero").Accessible.name, "Featured, Sale one, On sale, $0.99, normally $2.99")
        }

        function test_showingTheStoreAsksForTheCatalog() {
            make(function(state) {})
            compare(TestCatalog.loads, 1)
        }

        function test_failedFirstLoadShowsTheErrorPanel() {
            const view = make(function(state) { state.loadError = "The network connection was lost." })
            compare(view.sections.content, "loadError")
            const panel = findChild(view, "discoverError")
            verify(panel)
            compare(panel.title, "Couldn't Load the Zarnova")
            compare(panel.message, "The network connection was lost.")
            mouseClick(findChild(panel, "emptyStateAction"))
            compare(TestCatalog.reloads, 1)
        }

        function test_failedReloadKeepsThePage() {
            const view = make(function(state) {
                state.wallpapers = [rows.wallpaper("w1", "Dunes")]
                state.loadError = "offline"
            })
            compare(view.sections.content, "page")
        }

        function test_firstLoadShowsTheSkeleton() {
            const view = make(function(state) { state.isLoading = true })
            verify(findChild(view, "discoverSkeleton"))
        }

        function test_choosingTheHeroOpensItsSheet() {
            const view = make(function(state) { state.wallpapers = [rows.wallpaper("w1", "Dunes")] })
            tryVerify(function() { return findChild(view, "hero") !== null })
            const hero = findChild(view, "hero")
            let chosen = null
            view.selectedWallpaperChanged.connect(function() { if (view.selectedWallpaper) chosen = view.selectedWallpaper })
            waitForRendering(view)
            mouseClick(hero)
            compare(chosen.id, "w1")
        }
    }
}
