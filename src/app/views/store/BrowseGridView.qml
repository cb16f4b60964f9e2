import QtQuick
import QtQuick.Controls
import Zarnova
import Zarnova.Services

// One catalog grid — all wallpapers, packs or deals — with search and a thumbnail size.
Item {
    id: browse

    // "allWallpapers", "packs" or "deals"
    property string filter: "allWallpapers"
    property string search: ""
    property real thumbSize: 200
    property var selectedWallpaper: null
    property var selectedPack: null

    readonly property BrowseModel grid: BrowseModel {
        catalog: Catalog
        filter: browse.filter
        search: browse.search
    }
    readonly property string navigationTitle: grid.title

    // Columns at least `thumbSize` wide, 18 apart, filling the width inside 30 of padding.
    readonly property real availableWidth: Math.max(0, width - 60)
    readonly property int columns: Math.max(1, Math.floor((availableWidth + 18) / (thumbSize + 18)))
    readonly property real columnWidth: (availableWidth - (columns - 1) * 18) / columns

    function reload() {
        Catalog.requestReload()
    }

    property Component toolbarContent: Row {
        spacing: 14
        TextField {
            objectName: "searchField"
            width: 200
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: browse.grid.searchPrompt
            text: browse.search
            onTextChanged: browse.search = text
            Accessible.role: Accessible.EditableText
            Accessible.name: browse.grid.searchPrompt
        }
        Row {
            spacing: 8
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: sizeHover.hovered
            ToolTip.text: "Thumbnail size"
            HoverHandler { id: sizeHover }
            Icon { symbol: "square.grid.3x3"; font.pixelSize: 13; color: Theme.secondary; anchors.verticalCenter: parent.verticalCenter }
            Slider {
                objectName: "thumbnailSize"
                width: 110
                from: 140
                to: 320
                value: browse.thumbSize
                onMoved: browse.thumbSize = value
                Accessible.name: "Thumbnail size"
            }
            Icon { symbol: "square.grid.2x2"; font.pixelSize: 17; color: Theme.secondary; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    // A view is never the Loader's own item: a Loader hides the item it lets go, and a view hidden
    // that way destroys its cards one by one, each coming back into sight half destroyed; with a
    // screen reader listening, Qt 6.4 then reports on it and crashes. Inside a plain Item the view
    // comes back into sight whole, before its cards go.
    Loader {
        anchors.fill: parent
        sourceComponent: browse.grid.content === "skeleton" ? skeletonGrid
                       : browse.grid.content === "loadError" ? errorPanel
                       : browse.grid.content === "grid" ? itemGrid : emptyPanel
    }

    Component {
        id: itemGrid
        Item {
            GridView {
                id: gridView
                objectName: "browseGrid"
                anchors.fill: parent
                clip: true
                // Each cell carries 18 of spacing on its right, the last one too.
                leftMargin: 30
                rightMargin: 12
                topMargin: 30
                bottomMargin: 30
                cellWidth: browse.columnWidth + 18
                cellHeight: browse.columnWidth / 1.6 + 62
                model: browse.grid
                Accessible.role: Accessible.List
                Accessible.name: browse.navigationTitle
                ScrollBar.vertical: ScrollBar {}

                Behavior on cellWidth { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

                // The card binds to its row, so a purchase or a cart change redraws that card only.
                delegate: Item {
                    id: cell
                    required property var model
                    width: browse.columnWidth
                    height: card.implicitHeight
                    ItemCard {
                        id: card
                        width: parent.width
                        model: cell.model
                        onClicked: {
                            if (cell.model.kind === "pack")
                                browse.selectedPack = cell.model.item
                            else
                                browse.selectedWallpaper = cell.model.item
                        }
                    }
                }
            }
        }
    }

    Component {
        id: skeletonGrid
        Item {
            GridView {
                objectName: "skeletonGrid"
                anchors.fill: parent
                interactive: false
                leftMargin: 30
                topMargin: 30
                cellWidth: browse.columnWidth + 18
                cellHeight: browse.columnWidth / 1.6 + 62
                model: 12
                delegate: Column {
                    spacing: 7
                    width: browse.columnWidth
                    SkeletonTile { width: parent.width; aspect: 1.6 }
                    Rectangle { width: parent.width; height: 11; radius: 4; color: Theme.quaternary }
                    Rectangle { width: 54; height: 11; radius: 4; color: Theme.quaternary }
                }
            }
        }
    }

    Component {
        id: errorPanel
        EmptyStateView {
            objectName: "browseError"
            symbol: "wifi.exclamationmark"
            title: "Can't reach the store"
            message: browse.grid.loadError
            actionTitle: "Try Again"
            action: browse.reload
        }
    }

    Component {
        id: emptyPanel
        EmptyStateView {
            objectName: "browseEmpty"
            symbol: browse.grid.emptySymbol
            title: browse.grid.emptyTitle
            message: browse.grid.emptyMessage
            actionTitle: browse.grid.emptyActionTitle
            action: browse.reload
        }
    }

    DetailSheets {
        wallpaper: browse.selectedWallpaper
        pack: browse.selectedPack
        onWallpaperClosed: browse.selectedWallpaper = null
        onPackClosed: browse.selectedPack = null
    }
}
