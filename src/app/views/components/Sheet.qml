import QtQuick
import QtQuick.Controls
import Zarnova

// A modal sheet over its window: dims what is behind, closes on Escape.
Popup {
    id: sheet

    property string accessibleName

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        Accessible.role: Accessible.Pane
        Accessible.name: sheet.accessibleName
        color: Theme.windowBackground
        radius: 12
        border.color: Theme.separator
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.32)
    }
}
