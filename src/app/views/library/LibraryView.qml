import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// What the user can install: the owned wallpapers in a grid of cards, under a pinned header with
// the count and the last sync. A card's menu sets it for this Space or all Spaces, or reveals its
// folder; the toolbar applies a random one. Confirmations show as a toast.
Item {
    id: libraryView

    readonly property string navigationTitle: "Library"

    property QtObject auth: Services.auth
    property QtObject library: Services.library
    property QtObject wallpaperController: Services.wallpaperController
    property alias state: catalogState
    property real thumbSize: 200
    property var selectedWallpaper: null
    property bool showSignIn: false
    // Moves on by itself so "Synced …" stays current.
    property date now: new Date()
    // What the toast says once the running set ends: {kind: "set" | "lucky", scope}.
    property var pendingToast: null

    readonly property bool signedIn: auth !== null && auth.isSignedIn === true
    readonly property var screen: LibraryPresenter.library(catalogState.catalog, signedIn)
    readonly property alias toast: toastState

    // Columns at least `thumbSize` wide, 18 apart, inside 20 of padding.
    readonly property real availableWidth: Math.max(0, width - 40)
    readonly property int columns: Math.max(1, Math.floor((availableWidth + 18) / (thumbSize + 18)))
    readonly property real columnWidth: (availableWidth - (columns - 1) * 18) / columns

    function published(name) {
        return library && library[name] !== undefined && library[name] !== null ? library[name] : null
    }
    readonly property var lastSynced: published("lastSyncedAt") ?? published("lastSynced")

    Component.onCompleted: if (library) library.startSync()

    CatalogState { id: catalogState }
    ToastState { id: toastState }
    Timer {
        interval: 30000
        repeat: true
        running: libraryView.visible
        onTriggered: libraryView.now = new Date()
    }

    function outcome() {
        return wallpaperController && wallpaperController.lastOutcome ? wallpaperController.lastOutcome : ""
    }

    function flashPending() {
        const pending = pendingToast
        pendingToast = null
        toastState.flash(pending.kind === "lucky" ? LibraryPresenter.luckyToastText(outcome())
                                                  : LibraryPresenter.setToastText(outcome(), pending.scope))
    }

    // Runs a set on the controller, then shows its outcome once it ends.
    function runThenToast(pending, start) {
        if (!signedIn) {
            showSignIn = true
            return
        }
        if (!wallpaperController)
            return
        pendingToast = pending
        start()
        if (!wallpaperController.isApplying)
            flashPending()
    }

    function setWallpaper(item, scope) {
        runThenToast({ kind: "set", scope: scope }, () => {
            wallpaperController.scope = scope
            UserDefaults.setText("zn.defaultScope", scope)
            wallpaperController.startDownloadAndSet(item.id, item.slug)
        })
    }

    function feelLucky() {
        runThenToast({ kind: "lucky" }, () => wallpaperController.startSurpriseMe(screen.luckyPool))
    }

    Connections {
        target: libraryView.wallpaperController
        ignoreUnknownSignals: true
        function onIsApplyingChanged() {
            if (!libraryView.wallpaperController.isApplying && libraryView.pendingToast)
                libraryView.flashPending()
        }
    }

    property Component toolbarContent: Row {
        spacing: 14
        ActionButton {
            objectName: "feelingLucky"
            anchors.verticalCenter: parent.verticalCenter
            visible: libraryView.screen.showsLuckyButton
            kind: ActionButton.Plain
            symbol: "dice"
            text: "I’m Feeling Lucky"
            ToolTip.visible: hovered
            ToolTip.text: "Apply a random wallpaper from your library"
            onClicked: libraryView.feelLucky()
        }
        Row {
            spacing: 8
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: sizeHover.hovered
            ToolTip.text: "Card size"
            HoverHandler { id: sizeHover }
            Icon { symbol: "square.grid.3x3"; font.pixelSize: 13; color: Theme.secondary; anchors.verticalCenter: parent.verticalCenter }
            Slider {
                objectName: "tileSize"
                width: 128
                from: 140
                to: 320
                value: libraryView.thumbSize
                onMoved: libraryView.thumbSize = value
                Accessible.name: "Tile Size"
            }
            Icon { symbol: "square"; font.pixelSize: 17; color: Theme.secondary; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: libraryView.screen.content === "grid" ? gridContent
                       : libraryView.screen.content === "signedOut" ? signedOutPanel : emptyPanel
    }

    Component {
        id: signedOutPanel
        EmptyStateView {
            objectName: "librarySignedOut"
            symbol: "person.crop.circle"
            title: "Sign in to see your library"
            message: libraryView.screen.signedOutMessage
            actionTitle: "Sign In"
            action: () => libraryView.showSignIn = true
        }
    }

    Component {
        id: emptyPanel
        EmptyStateView {
            objectName: "libraryEmpty"
            symbol: "photo.on.rectangle.angled"
            title: "Your library is empty"
            message: libraryView.screen.emptyMessage
        }
    }

    Component {
        id: gridContent
        ColumnLayout {
            spacing: 0

            LibraryHeader {
                Layout.fillWidth: true
                countText: libraryView.screen.countText
                showsSubscriberBadge: libraryView.screen.showsSubscriberBadge
                syncedText: LibraryPresenter.syncedText(libraryView.lastSynced, libraryView.now)
                syncError: libraryView.published("syncError") ?? ""
                syncErrorActionTitle: LibraryPresenter.syncErrorActionTitle(libraryView.published("needsReauth") === true)
                onSyncErrorActionChosen: {
                    if (libraryView.published("needsReauth") === true)
                        libraryView.showSignIn = true
                    else
                        libraryView.library.startSync()
                }
            }

            GridView {
                id: grid
                objectName: "libraryGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                leftMargin: 20
                rightMargin: 2
                topMargin: 20
                bottomMargin: 20
                cellWidth: libraryView.columnWidth + 18
                cellHeight: libraryView.columnWidth / 1.6 + 62
                // By count, so a sync that changes nothing visible keeps the cards and the scroll.
                model: libraryView.screen.cards.length
                Accessible.role: Accessible.List
                Accessible.name: "Library"
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

                Behavior on cellWidth { SpringAnimation { spring: 3; damping: 0.85; epsilon: 0.5 } }

                delegate: ItemCard {
                    id: card
                    required property int index
                    readonly property var modelData: libraryView.screen.cards[index] ?? ({})
                    readonly property alias contextMenu: cardMenu
                    width: libraryView.columnWidth
                    model: modelData
                    onClicked: libraryView.selectedWallpaper = modelData.item

                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: cardMenu.popup()
                    }
                    Keys.onMenuPressed: cardMenu.popup()

                    Menu {
                        id: cardMenu
                        objectName: "cardMenu"
                        SymbolMenuItem {
                            symbol: "macwindow"
                            text: "Set for This Space"
                            onTriggered: libraryView.setWallpaper(card.modelData, "thisSpace")
                        }
                        SymbolMenuItem {
                            symbol: "macwindow.on.rectangle"
                            text: "Set for All Spaces"
                            onTriggered: libraryView.setWallpaper(card.modelData, "allSpaces")
                        }
                        MenuSeparator {}
                        SymbolMenuItem {
                            symbol: "folder"
                            text: "Reveal in File Manager"
                            onTriggered: WallpaperFolders.reveal(card.modelData.slug)
                        }
                    }
                }
            }
        }
    }

    ToastView {
        objectName: "libraryToast"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        text: toastState.text
    }

    DetailSheets {
        wallpaper: libraryView.selectedWallpaper
        onWallpaperClosed: libraryView.selectedWallpaper = null
    }

    SignInSheet {
        presented: libraryView.showSignIn
        onDismissed: libraryView.showSignIn = false
    }

    component SymbolMenuItem: MenuItem {
        id: menuItem
        property string symbol
        Accessible.name: text
        Accessible.onPressAction: {
            menuItem.menu.close()
            menuItem.triggered()
        }
        contentItem: SymbolLabel {
            symbol: menuItem.symbol
            text: menuItem.text
            pixelSize: Theme.bodySize
            color: menuItem.highlighted ? menuItem.palette.highlightedText : Theme.primary
        }
    }
}
