import QtQuick
import QtTest
import Zarnova
import "fakes"

Item {
    width: 1000
    height: 800

    Component { id: storeComponent; FakeStore {} }
    Component { id: discoverComponent; DiscoverView { anchors.fill: parent } }

    TestCase {
        name: "DiscoverView"
        when: windowShown

        function make(configure) {
            const store = createTemporaryObject(storeComponent, null)
            configure(store)
            const view = createTemporaryObject(discoverComponent, parent)
            view.state.store = store
            view.state.library = null
            view.state.cart = null
            return view
        }

        function test_heroIsTheNewestSale() {
            const view = make(function(store) {
                store.wallpapers = [store.wallpaper("w1", "Newest"), store.wallpaper("w2", "Sale one", 99),
                                    store.wallpaper("w3", "Sale two", 99)]
            })
            compare(view.page.content, "page")
            compare(view.page.featured.title, "Sale one")
            compare(view.page.deals.length, 2)
            verify(findChild(view, "hero").visible)
        }

        function test_failedFirstLoadShowsTheErrorPanel() {
            const view = make(function(store) { store.loadError = "The network connection was lost." })
            compare(view.page.content, "loadError")
            const panel = findChild(view, "discoverError")
            verify(panel)
            compare(panel.title, "Couldn't Load the Zarnova")
            compare(panel.message, "The network connection was lost.")
            mouseClick(findChild(panel, "emptyStateAction"))
            compare(view.state.store.reloads, 1)
        }

        function test_failedReloadKeepsThePage() {
            const view = make(function(store) {
                store.wallpapers = [store.wallpaper("w1", "Dunes")]
                store.loadError = "offline"
            })
            compare(view.page.content, "page")
        }

        function test_firstLoadShowsTheSkeleton() {
            const view = make(function(store) { store.isLoading = true })
            verify(findChild(view, "discoverSkeleton"))
        }

        function test_choosingTheHeroOpensItsSheet() {
            const view = make(function(store) { store.wallpapers = [store.wallpaper("w1", "Dunes")] })
            const hero = findChild(view, "hero")
            let chosen = null
            view.selectedWallpaperChanged.connect(function() { if (view.selectedWallpaper) chosen = view.selectedWallpaper })
            waitForRendering(view)
            mouseClick(hero)
            compare(chosen.id, "w1")
        }
    }
}
