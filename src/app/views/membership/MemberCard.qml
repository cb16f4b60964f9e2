import QtQuick
import QtQuick.Layouts
import Zarnova

// Confirms an active membership and leads to the billing portal.
Rectangle {
    id: memberCard

    // "Yearly plan · active", or empty when the membership names no plan.
    property string planLine

    signal manageRequested()

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 56
    radius: 16
    color: Theme.regularMaterial
    border.color: Theme.withAlpha(Theme.primary, 0.08)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 28
        spacing: 12

        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: Theme.symbol("checkmark.seal.fill")
            font.family: Theme.iconFont
            font.pixelSize: 40
            color: Theme.green
            Accessible.ignored: true
        }
        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "You’re a member"
            font.pixelSize: Theme.title2Size
            font.weight: Font.Bold
            color: Theme.primary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            objectName: "memberPlanLine"
            Layout.alignment: Qt.AlignHCenter
            visible: memberCard.planLine.length > 0
            text: memberCard.planLine
            color: Theme.secondary
            font.pixelSize: Theme.bodySize
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ActionButton {
            Layout.alignment: Qt.AlignHCenter
            kind: ActionButton.Prominent
            large: true
            text: "Manage Subscription…"
            onClicked: memberCard.manageRequested()
        }
    }
}
