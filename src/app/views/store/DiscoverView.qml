import QtQuick
import QtQuick.Controls
import Zarnova
import Zarnova.Services

// The landing page: the featured wallpaper, then new arrivals, deals and packs.
Item {
    id: discover

    readonly property string navigationTitle: "Discover"
    property Component toolbarContent: null
    property var selectedWallpaper: null
    property var selectedPack: null

    readonly property DiscoverSections sections: DiscoverSections { catalog: Catalog }

    Component.onCompleted: Catalog.requestLoadIfNeeded()

    function reload() {
        Catalog.requestReload()
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        Item {
            width: scroll.availableWidth
            implicitHeight: content.height + 48
            height: implicitHeight

            Loader {
                id: content
                x: 24
                y: 24
                width: parent.width - 48
                height: item ? item.implicitHeight : 0
                sourceComponent: discover.sections.content === "loadError" ? errorPanel
                               : discover.sections.content === "skeleton" ? skeleton : pageContent
            }
        }
    }

    Component {
        id: errorPanel
        EmptyStateView {
            objectName: "discoverError"
            implicitHeight: Math.max(460, scroll.availableHeight - 48)
            symbol: "wifi.exclamationmark"
            title: "Couldn't Load the Zarnova"
            message: discover.sections.loadError
            actionTitle: "Try Again"
            action: discover.reload
        }
    }

    Component {
        id: skeleton
        Column {
            objectName: "discoverSkeleton"
            spacing: 30
            Rectangle {
                width: parent.width
                height: 360
                radius: 12
                color: Theme.quaternary
                clip: true
                Shimmer {}
            }
            Column {
                spacing: 14
                Rectangle {
                    width: 160
                    height: 20
                    radius: 5
                    color: Theme.quaternary
                    clip: true
                    Shimmer {}
                }
                Row {
                    spacing: 18
                    Repeater {
                        model: 4
                        SkeletonTile { width: 260; aspect: 1.6 }
                    }
                }
            }
        }
    }

    Component {
        id: pageContent
        Column {
            objectName: "discoverPage"
            spacing: 30

            // At most one row: the featured wallpaper, when there is one.
            Repeater {
                model: discover.sections.featured
                delegate: HeroCard {
                    required property var model
                    objectName: "hero"
                    width: parent.width
                    card: model
                    onClicked: discover.selectedWallpaper = model.item
                }
            }
            Carousel {
                width: parent.width
                visible: count > 0
                title: "New Arrivals"
                subtitle: "Fresh off the press"
                cards: discover.sections.newArrivals
                onChosen: card => discover.selectedWallpaper = card.item
            }
            Carousel {
                width: parent.width
                visible: count > 0
                title: "99¢ Deals"
                subtitle: "On sale right now"
                cards: discover.sections.deals
                onChosen: card => discover.selectedWallpaper = card.item
            }
            Carousel {
                width: parent.width
                visible: count > 0
                title: "Packs"
                subtitle: "Curated collections"
                cards: discover.sections.packs
                onChosen: card => discover.selectedPack = card.item
            }
        }
    }

    DetailSheets {
        wallpaper: discover.selectedWallpaper
        pack: discover.selectedPack
        onWallpaperClosed: discover.selectedWallpaper = null
        onPackClosed: discover.selectedPack = null
    }
}
