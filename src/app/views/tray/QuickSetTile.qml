import QtQuick
import QtQuick.Controls
import Zarnova

// A recent wallpaper's preview; the selected one is ringed, checked and slightly larger.
AbstractButton {
    id: tile

    property var wallpaper: ({})
    property bool selected: false

    implicitWidth: 96
    implicitHeight: 60
    scale: selected ? 1.02 : 1
    Accessible.role: Accessible.RadioButton
    Accessible.name: wallpaper.title ?? ""
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: clicked()

    Behavior on scale { SpringAnimation { spring: 4; damping: 0.82; epsilon: 0.001 } }

    contentItem: Item {
        PreviewImage {
            anchors.fill: parent
            path: tile.wallpaper.landscape_preview_path ?? ""
            cornerRadius: 8
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.color: Theme.accent
            border.width: tile.selected ? 2.5 : 0
        }
        Rectangle {
            objectName: "selectedCheck"
            visible: tile.selected
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 4
            width: 20
            height: 20
            radius: 10
            color: Theme.accent
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: Theme.symbol("checkmark.circle.fill")
                font.family: Theme.iconFont
                font.pixelSize: Theme.bodySize + 2
                color: "white"
            }
        }
    }
}
