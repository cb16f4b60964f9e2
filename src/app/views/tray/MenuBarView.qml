import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// The tray panel's content: set one of the newest owned wallpapers in the chosen scope, a random
// one, or the previous one; open the store or the settings; quit.
Item {
    id: menuBarView

    property QtObject auth: Services.auth
    property QtObject library: Services.library
    property QtObject wallpaperController: Services.wallpaperController
    property alias state: catalogState
    // The wallpaper record chosen for "Set Wallpaper", or null.
    property var selected: null
    // A set started from this panel runs.
    property bool busy: false

    readonly property bool signedIn: auth !== null && auth.isSignedIn === true
    readonly property var panel: LibraryPresenter.menuBar(catalogState.catalog, signedIn)
    readonly property string lastOutcome: wallpaperController && wallpaperController.lastOutcome
                                          ? wallpaperController.lastOutcome : ""
    readonly property bool canUndo: wallpaperController !== null && wallpaperController.canUndo === true

    signal browseRequested()
    signal settingsRequested()
    signal quitRequested()

    implicitWidth: 340
    implicitHeight: column.implicitHeight + 28

    CatalogState { id: catalogState }

    // The newest tile is chosen when there is no choice yet; a choice is never replaced.
    readonly property string newestID: panel.ownedRecent.length > 0 ? panel.ownedRecent[0].id : ""
    function chooseFirst() {
        selected = LibraryPresenter.panelSelection(selected ?? {}, panel) ?? null
    }
    onNewestIDChanged: chooseFirst()
    Component.onCompleted: chooseFirst()

    // Runs a set from this panel; `busy` holds until the controller reports it done.
    function runBusy(start) {
        if (!wallpaperController || busy)
            return
        busy = true
        start()
        if (!wallpaperController.isApplying)
            busy = false
    }

    function quickSet() {
        if (!selected)
            return
        runBusy(() => wallpaperController.startDownloadAndSet(selected.id, selected.slug))
    }

    function feelLucky() {
        runBusy(() => wallpaperController.startSurpriseMe(panel.luckyPool))
    }

    function setPrevious() {
        if (wallpaperController)
            wallpaperController.startSetPreviousWallpaper()
    }

    Connections {
        target: menuBarView.wallpaperController
        ignoreUnknownSignals: true
        function onIsApplyingChanged() {
            if (!menuBarView.wallpaperController.isApplying)
                menuBarView.busy = false
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        RowLayout {
            spacing: 8
            Text {
                textFormat: Text.PlainText
                text: Theme.symbol("rectangle.on.rectangle.angled")
                font.family: Theme.iconFont
                font.pixelSize: Theme.title3Size + 4
                color: Theme.accent
                Accessible.ignored: true
            }
            Column {
                Text {
                    textFormat: Text.PlainText
                    text: "Zarnova"
                    font.pixelSize: Theme.headlineSize
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    textFormat: Text.PlainText
                    text: "Quick set"
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
            }
            Item { Layout.fillWidth: true }
        }

        RowLayout {
            id: prompt
            objectName: "panelPrompt"
            readonly property string text: menuBarView.panel.body === "signedOut"
                                           ? "Sign in from the main window to set your wallpapers."
                                           : "No wallpapers yet — browse the store to get started."
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            visible: menuBarView.panel.body !== "quickSet"
            spacing: 5
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignTop
                text: Theme.symbol(menuBarView.panel.body === "signedOut" ? "person.crop.circle" : "photo.on.rectangle.angled")
                font.family: Theme.iconFont
                font.pixelSize: Theme.calloutSize + 2
                color: Theme.secondary
                Accessible.ignored: true
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: prompt.text
                wrapMode: Text.Wrap
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
                Accessible.ignored: true
            }
        }

        ColumnLayout {
            objectName: "quickSet"
            Layout.fillWidth: true
            visible: menuBarView.panel.body === "quickSet"
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                Text {
                    textFormat: Text.PlainText
                    text: "Recently Added"
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: Theme.secondary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item { Layout.fillWidth: true }
                Text {
                    textFormat: Text.PlainText
                    objectName: "selectedTitle"
                    Layout.maximumWidth: 180
                    text: menuBarView.selected ? menuBarView.selected.title : ""
                    elide: Text.ElideRight
                    font.pixelSize: Theme.captionSize
                    color: Theme.tertiary
                }
            }

            ListView {
                objectName: "recentTiles"
                Layout.fillWidth: true
                Layout.preferredHeight: 66
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                topMargin: 3
                leftMargin: 2
                model: menuBarView.panel.ownedRecent
                Accessible.role: Accessible.List
                Accessible.name: "Recently Added"
                delegate: QuickSetTile {
                    required property var modelData
                    wallpaper: modelData
                    selected: !!menuBarView.selected && menuBarView.selected.id === modelData.id
                    onClicked: menuBarView.selected = modelData
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    textFormat: Text.PlainText
                    text: "Set selected for"
                    font.pixelSize: Theme.calloutSize
                    color: Theme.primary
                }
                Item { Layout.fillWidth: true }
                ScopePicker {
                    controller: menuBarView.wallpaperController
                    small: true
                }
            }

            ActionButton {
                objectName: "setWallpaper"
                Layout.fillWidth: true
                kind: ActionButton.Prominent
                large: true
                enabled: !menuBarView.busy && !!menuBarView.selected
                symbol: menuBarView.busy ? "" : "checkmark.circle.fill"
                text: menuBarView.busy ? "Setting…" : "Set Wallpaper"
                onClicked: menuBarView.quickSet()

                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    width: 18
                    height: 18
                    running: menuBarView.busy
                    visible: running
                }
            }

            SymbolLabel {
                objectName: "lastOutcome"
                Layout.fillWidth: true
                visible: menuBarView.lastOutcome.length > 0
                symbol: "info.circle"
                text: menuBarView.lastOutcome
                pixelSize: Theme.captionSize
                color: Theme.secondary
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.separator }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            MenuRow {
                objectName: "luckyRow"
                Layout.fillWidth: true
                symbol: "dice"
                text: menuBarView.busy ? "Setting…" : "I’m Feeling Lucky"
                enabled: !menuBarView.busy && menuBarView.panel.luckyPool.length > 0
                onClicked: menuBarView.feelLucky()
            }
            MenuRow {
                objectName: "undoRow"
                Layout.fillWidth: true
                symbol: "arrow.uturn.backward"
                text: "Set Previous Wallpaper"
                enabled: menuBarView.canUndo
                onClicked: menuBarView.setPrevious()
            }
            MenuRow {
                objectName: "browseRow"
                Layout.fillWidth: true
                symbol: "rectangle.on.rectangle"
                text: "Browse the Store…"
                onClicked: menuBarView.browseRequested()
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.separator }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 0
            ActionButton {
                kind: ActionButton.Plain
                tint: Theme.secondary
                symbol: "gearshape"
                text: "Settings…"
                onClicked: menuBarView.settingsRequested()
            }
            Item { Layout.fillWidth: true }
            ActionButton {
                kind: ActionButton.Plain
                tint: Theme.secondary
                symbol: "power"
                text: "Quit"
                onClicked: menuBarView.quitRequested()
            }
        }
    }
}
