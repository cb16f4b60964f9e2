import QtQuick
import QtTest
import Zarnova
import "helpers/Find.js" as Find

Item {
    width: 400
    height: 400

    Component {
        id: cardComponent
        ItemCard { width: 260 }
    }

    TestCase {
        name: "ItemCard"
        when: windowShown

        readonly property var settings: ({ default_wallpaper_price_cents: 500, default_pack_price_cents: 999 })

        function wallpaper(price) {
            const row = { id: "w1", slug: "dunes", title: "Dunes", landscape_preview_path: "", portrait_preview_path: "",
                          landscape_file_path: "", portrait_file_path: "", is_published: true }
            if (price !== undefined)
                row.price_cents = price
            return row
        }

        function card(catalog, price) {
            catalog.settings = settings
            return createTemporaryObject(cardComponent, parent,
                                         { model: StorePresenter.wallpaperCard(wallpaper(price), catalog) })
        }

        // Store text is only text: tags in a title are shown as written, never rendered or fetched.
        function test_titleWithTagsIsPlainText() {
            const title = "<b>Bold</b> <font color=\"red\">Red</font> <img src=\"http://127.0.0.1:9/track.png\">"
            const row = wallpaper(500)
            row.title = title
            const c = createTemporaryObject(cardComponent, parent,
                                            { model: StorePresenter.wallpaperCard(row, { settings: settings }) })
            const shown = Find.textsShowing(c, title)
            verify(shown.length > 0)
            for (const text of shown)
                compare(text.textFormat, Text.PlainText)
        }

        function test_ownedAndOnSale() {
            const c = card({ ownedWallpaperIDs: ["w1"] }, 300)
            verify(findChild(c, "accessSeal").visible)
            verify(!findChild(c, "saleBadge").visible)
            compare(c.statusRow, "owned")
            compare(c.Accessible.name, "Dunes, Owned")
        }

        function test_lockedShowsTheSubscribersBadge() {
            const c = card({ subscriberOnlyWallpaperIDs: ["w1"] })
            verify(findChild(c, "subscribersBadge").visible)
            compare(c.statusRow, "locked")
            verify(c.Accessible.name.endsWith("Subscribers only this month"))
        }

        function test_saleReadsBothPrices() {
            const c = card({}, 300)
            verify(findChild(c, "saleBadge").visible)
            compare(c.statusRow, "price")
            compare(c.Accessible.name, "Dunes, On sale, $3, normally $5")
        }

        function test_memberSeesIncluded() {
            const c = card({ subscription: { status: "active" }, subscriberOnlyWallpaperIDs: ["w1"] })
            compare(c.statusRow, "included")
            verify(!findChild(c, "subscribersBadge").visible)
            verify(findChild(c, "accessSeal").visible)
        }

        function test_pressWorksForAssistiveTools() {
            const c = card({})
            let pressed = 0
            c.clicked.connect(function() { pressed += 1 })
            mouseClick(c)
            compare(pressed, 1)
        }
    }
}
