import QtQuick
import Zarnova

// The one control that starts an update check: enabled only when updating is configured and a
// check can start now.
ActionButton {
    id: button

    property QtObject updater: Services.updater

    text: "Check for Updates…"
    enabled: updater !== null && updater.isConfigured && updater.canCheckForUpdates
    onClicked: updater.checkForUpdates()
}
