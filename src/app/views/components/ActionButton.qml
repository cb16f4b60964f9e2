import QtQuick
import QtQuick.Controls
import Zarnova

// The app's push button: prominent (filled with the tint), bordered or plain, optionally with a
// symbol. It is named by its text (or `accessibleName`) and presses for assistive tools too.
Button {
    id: button

    enum Kind { Prominent, Bordered, Plain }
    property int kind: ActionButton.Bordered
    property bool large: false
    property string symbol
    property string accessibleName: text
    property color tint: Theme.accent

    implicitHeight: large ? 32 : 24
    leftPadding: kind === ActionButton.Plain ? 2 : (large ? 16 : 10)
    rightPadding: leftPadding
    font.pixelSize: large ? Theme.bodySize : Theme.calloutSize
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Row {
        spacing: 6
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol.length > 0
            text: button.symbol.length > 0 ? Theme.symbol(button.symbol) : ""
            font.family: Theme.iconFont
            font.pixelSize: button.font.pixelSize + 3
            color: label.color
        }
        Text {
            textFormat: Text.PlainText
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: button.kind === ActionButton.Prominent ? "white"
                 : button.kind === ActionButton.Plain ? button.tint : Theme.primary
            opacity: button.enabled ? 1 : 0.45
        }
    }

    background: Rectangle {
        visible: button.kind !== ActionButton.Plain
        radius: 6
        color: button.kind === ActionButton.Prominent
               ? (button.enabled ? (button.down ? Qt.darker(button.tint, 1.15) : button.tint) : Theme.tertiary)
               : (button.down ? Theme.tertiary : Theme.quaternary)
        border.width: button.kind === ActionButton.Bordered ? 1 : 0
        border.color: Theme.quaternary
    }
}
