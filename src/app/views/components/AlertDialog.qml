import QtQuick
import QtQuick.Controls
import Zarnova

// An alert: title, message, "OK", and optionally one more button. Either button closes it;
// `dismissed` follows every close so the caller clears the text it showed, after `actionChosen`
// when the other button closed it.
Sheet {
    id: alert

    property string title
    property string message
    // Empty: the alert has only "OK".
    property string actionTitle

    signal actionChosen()
    signal dismissed()

    width: 300
    accessibleName: title
    onClosed: dismissed()

    contentItem: Column {
        padding: 20
        spacing: 10

        Text {
            textFormat: Text.PlainText
            width: 260
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: alert.title
            font.pixelSize: Theme.headlineSize
            font.weight: Font.Bold
            color: Theme.primary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            width: 260
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: alert.message
            font.pixelSize: Theme.calloutSize
            color: Theme.primary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            ActionButton {
                visible: alert.actionTitle.length > 0
                text: alert.actionTitle
                onClicked: {
                    alert.actionChosen()
                    alert.close()
                }
            }
            ActionButton {
                text: "OK"
                kind: ActionButton.Prominent
                onClicked: alert.close()
            }
        }
    }
}
