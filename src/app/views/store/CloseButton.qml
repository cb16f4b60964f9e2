import QtQuick
import QtQuick.Controls
import Zarnova

// The round close button of a detail sheet.
AbstractButton {
    id: close

    padding: 14
    Accessible.role: Accessible.Button
    Accessible.name: "Close"
    Accessible.onPressAction: clicked()
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.text: "Close"

    contentItem: Rectangle {
        implicitWidth: 24
        implicitHeight: 24
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.35)
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Theme.symbol("xmark.circle.fill")
            font.family: Theme.iconFont
            font.pixelSize: 24
            color: "white"
        }
    }
}
