import QtQuick
import Zarnova

// The wallpaper and pack sheets of a store screen, driven by its selection; closing a sheet
// clears the selection.
Item {
    id: sheets

    // The selected records in their JSON form, or null.
    property var wallpaper: null
    property var pack: null

    signal wallpaperClosed()
    signal packClosed()

    onWallpaperChanged: if (wallpaper) wallpaperSheet.open()
    onPackChanged: if (pack) packSheet.open()

    Sheet {
        id: wallpaperSheet
        accessibleName: sheets.wallpaper ? sheets.wallpaper.title : ""
        width: parent ? Math.min(820, parent.width - 40) : 820
        height: parent ? Math.min(700, parent.height - 40) : 700
        onClosed: sheets.wallpaperClosed()
        contentItem: Loader {
            active: wallpaperSheet.visible && sheets.wallpaper !== null
            sourceComponent: WallpaperDetailView {
                wallpaper: sheets.wallpaper
                onCloseRequested: wallpaperSheet.close()
            }
        }
    }

    Sheet {
        id: packSheet
        accessibleName: sheets.pack ? sheets.pack.title : ""
        width: parent ? Math.min(820, parent.width - 40) : 820
        height: parent ? Math.min(700, parent.height - 40) : 700
        onClosed: sheets.packClosed()
        contentItem: Loader {
            active: packSheet.visible && sheets.pack !== null
            sourceComponent: PackDetailView {
                pack: sheets.pack
                onCloseRequested: packSheet.close()
            }
        }
    }
}
