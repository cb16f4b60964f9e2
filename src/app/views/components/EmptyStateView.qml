import QtQuick
import Zarnova

// A symbol, a title, an optional message and an optional button, centred in the space given.
// The button shows only when it has both a title and an action.
Item {
    id: empty

    property string symbol
    property string title
    property string message
    property string actionTitle
    property var action: null
    readonly property bool showsAction: actionTitle.length > 0 && typeof action === "function"

    implicitHeight: stack.implicitHeight

    Column {
        id: stack
        anchors.centerIn: parent
        width: Math.min(380, empty.width)
        spacing: 12

        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: Theme.symbol(empty.symbol)
            font.family: Theme.iconFont
            font.pixelSize: 54
            color: Theme.tertiary
            Accessible.ignored: true
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: empty.title
            font.pixelSize: Theme.title2Size
            font.weight: Font.DemiBold
            color: Theme.primary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: empty.message.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: empty.message
            font.pixelSize: Theme.bodySize
            color: Theme.secondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            visible: empty.showsAction
            width: 1
            height: 4
        }
        ActionButton {
            objectName: "emptyStateAction"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: empty.showsAction
            kind: ActionButton.Prominent
            text: empty.actionTitle
            onClicked: empty.action()
        }
    }
}
