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
            Action { text: "Check for Updates…"; enabled: AppCommands.canCheckForUpdates }
            MenuSeparator {}
            Action { text: "Settings…"; shortcut: "Ctrl+,"; onTriggered: AppCommands.openSettings() }
            MenuSeparator {}
            Action { text: "Quit Zarnova"; shortcut: StandardKey.Quit; onTriggered: AppCommands.quit() }
        }
        Menu {
            title: "Window"
            Action { text: "Zarnova Window"; shortcut: "Ctrl+0"; onTriggered: AppCommands.openMainWindow() }
        }
    }

    RootView {
        anchors.fill: parent
    }
}
