import QtQuick
import QtQuick.Controls
import Zarnova

// The landing page: the featured wallpaper, then new arrivals, deals and packs.
Item {
    id: discover

    readonly property string navigationTitle: "Discover"
    property Component toolbarContent: null
    property var selectedWallpaper: null
    property var selectedPack: null

    property alias state: catalogState
    readonly property var page: StorePresenter.discover(catalogState.catalog)

    CatalogState { id: catalogState }

    Component.onCompleted: if (catalogState.store) catalogState.store.requestLoadIfNeeded()

    function reload() {
        if (catalogState.store)
            catalogState.store.requestReload()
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
                sourceComponent: discover.page.content === "loadError" ? errorPanel
                               : discover.page.content === "skeleton" ? skeleton : pageContent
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
            message: catalogState.catalog.loadError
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

            HeroCard {
                objectName: "hero"
                width: parent.width
                visible: discover.page.featured !== null && discover.page.featured !== undefined
                card: discover.page.featured ?? ({})
                onClicked: discover.selectedWallpaper = card.item
            }
            Carousel {
                width: parent.width
                visible: cards.length > 0
                title: "New Arrivals"
                subtitle: "Fresh off the press"
                cards: discover.page.newArrivals
                onChosen: card => discover.selectedWallpaper = card.item
            }
            Carousel {
                width: parent.width
                visible: cards.length > 0
                title: "99¢ Deals"
                subtitle: "On sale right now"
                cards: discover.page.deals
                onChosen: card => discover.selectedWallpaper = card.item
            }
            Carousel {
                width: parent.width
                visible: cards.length > 0
                title: "Packs"
                subtitle: "Curated collections"
                cards: discover.page.packs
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
