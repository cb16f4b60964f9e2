import QtQuick
import QtQuick.Controls
import Zarnova
import Zarnova.Services

// The small panel the tray icon opens (and the main window's "Quick Set…").
Window {
    id: panel

    title: "Zarnova"
    width: 340
    height: content.implicitHeight
    flags: Qt.Tool | Qt.FramelessWindowHint
    color: Theme.panelBackground

    // A panel goes away when the user turns to something else.
    onActiveChanged: if (!active) panel.hide()

    Shortcut { sequence: "Ctrl+0"; onActivated: AppCommands.openMainWindow() }
    Shortcut { sequence: "Esc"; onActivated: panel.hide() }

    MenuBarView {
        id: content
        anchors.fill: parent
        onBrowseRequested: {
            panel.hide()
            AppCommands.openMainWindow()
        }
        onSettingsRequested: {
            panel.hide()
            AppCommands.openSettings()
        }
        onQuitRequested: AppCommands.quit()
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: Theme.separator
    }
}
