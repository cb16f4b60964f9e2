import QtQuick
import Zarnova

// The account's badge: initials on the tint, or the person symbol when there are none.
Item {
    id: avatar

    property string email
    readonly property string initials: AccountPresenter.initials(email)

    implicitWidth: 22
    implicitHeight: 22

    Rectangle {
        anchors.fill: parent
        visible: avatar.initials.length > 0
        radius: width / 2
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(Theme.accent, 1.25) }
            GradientStop { position: 1; color: Theme.accent }
        }
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.18)

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: avatar.initials
            font.pixelSize: 10
            font.weight: Font.Bold
            color: "white"
        }
    }

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: avatar.initials.length === 0
        text: Theme.symbol("person.crop.circle")
        font.family: Theme.iconFont
        font.pixelSize: 18
        color: Theme.secondary
    }
}
