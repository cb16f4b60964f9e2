import QtQuick
import QtQuick.Controls
import Zarnova
import Zarnova.Services

// The settings window, at the fixed size of its content.
ApplicationWindow {
    id: window

    title: "Zarnova Settings"
    width: 480
    height: 360
    minimumWidth: 480
    maximumWidth: 480
    minimumHeight: 360
    maximumHeight: 360
    color: Theme.windowBackground

    Shortcut { sequence: "Ctrl+0"; onActivated: AppCommands.openMainWindow() }
    Shortcut { sequences: [StandardKey.Close]; onActivated: window.close() }

    SettingsView {
        anchors.fill: parent
        windowShown: window.visible
    }
}
