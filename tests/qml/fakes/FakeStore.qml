import QtQuick

// Stands in for StoreService: published state set by the test, calls counted.
QtObject {
    property var settings: ({ default_wallpaper_price_cents: 299, default_pack_price_cents: 999 })
    property var wallpapers: []
    property var packs: []
    property var packMembers: ({})
    property var subscriberOnlyWallpaperIDs: []
    property bool isLoading: false
    property string loadError: ""
    property int reloads: 0
    property int loads: 0

    function requestReload() { reloads += 1 }
    function requestLoadIfNeeded() { loads += 1 }

    function wallpaper(id, title, price) {
        const row = { id: id, slug: id, title: title, landscape_preview_path: "", portrait_preview_path: "",
                      landscape_file_path: "", portrait_file_path: "", is_published: true,
                      landscape_width: 5120, landscape_height: 2880 }
        if (price !== undefined)
            row.price_cents = price
        return row
    }

    function pack(id, title) {
        return { id: id, slug: id, title: title, preview_path: "", is_published: true, is_monthly: false }
    }
}
