import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova.Services

// The main window: the app menu over the root view.
ApplicationWindow {
    id: window

    title: "Zarnova"
    color: Theme.windowBackground
    minimumWidth: 900
    minimumHeight: 600
    width: 1100
    height: 720

    menuBar: MenuBar {
        Menu {
            title: "Zarnova"
            Action { text: "About Zarnova"; onTriggered: AppCommands.openSettings() }
            Action {
                text: "Check for Updates…"
                enabled: Services.updater !== null && Services.updater.isConfigured && Services.updater.canCheckForUpdates
                onTriggered: Services.updater.checkForUpdates()
            }
            MenuSeparator {}
            Action { text: "Settings…"; shortcut: "Ctrl+,"; onTriggered: AppCommands.openSettings() }
            MenuSeparator {}
            Action { text: "Quit Zarnova"; shortcut: StandardKey.Quit; onTriggered: AppCommands.quit() }
        }
        // The tray panel's actions, for desktops without a tray too.
        Menu {
            title: "Wallpaper"
            Action {
                text: "Quick Set…"
                shortcut: "Ctrl+Shift+S"
                onTriggered: AppCommands.togglePanel(Qt.point(window.x + window.width / 2, window.y + 40))
            }
            Action {
                text: "I’m Feeling Lucky"
                enabled: !quickSet.busy && quickSet.panel.luckyPool.length > 0
                onTriggered: quickSet.feelLucky()
            }
            Action {
                text: "Set Previous Wallpaper"
                enabled: quickSet.canUndo
                onTriggered: quickSet.setPrevious()
            }
        }
        Menu {
            title: "Window"
            Action { text: "Zarnova Window"; shortcut: "Ctrl+0"; onTriggered: AppCommands.openMainWindow() }
        }
    }

    RootView {
        anchors.fill: parent
    }

    // The update check's dialog, whichever window started the check; made when a check first
    // shows it, which it then does itself.
    Loader {
        id: updateDialog
        active: false
        onLoaded: item.present()

        Connections {
            target: Services.updater
            function onPromptChanged() {
                if (Services.updater.isPromptShown)
                    updateDialog.active = true
            }
        }
    }

    // The panel's logic without its window, for the "Wallpaper" menu.
    MenuBarView {
        id: quickSet
        visible: false
    }
}
