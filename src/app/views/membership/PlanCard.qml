import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// One membership plan: title and highlight, the price per period, the perks and "Choose …".
Rectangle {
    id: planCard

    // A card as CartPresenter.membership computes it.
    property var plan: ({})

    signal chosen()

    implicitHeight: column.implicitHeight + 40
    radius: 14
    color: Theme.regularMaterial
    border.color: Theme.withAlpha(Theme.primary, 0.08)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                text: planCard.plan.title ?? ""
                font.pixelSize: Theme.title2Size
                font.weight: Font.Bold
                color: Theme.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { Layout.fillWidth: true }
            Capsule {
                text: planCard.plan.badge ?? ""
                textColor: Theme.accent
                pixelSize: Theme.captionSize
                horizontalPadding: 8
                color: Theme.withAlpha(Theme.accent, 0.18)
            }
        }

        Row {
            objectName: "priceRow"
            spacing: 2
            Accessible.role: Accessible.StaticText
            Accessible.name: planCard.plan.priceAccessibilityText ?? ""
            Text {
                textFormat: Text.PlainText
                id: price
                text: planCard.plan.priceText ?? ""
                font.pixelSize: Theme.largeTitleSize
                font.weight: Font.Bold
                color: Theme.primary
                Accessible.ignored: true
            }
            Text {
                textFormat: Text.PlainText
                anchors.baseline: price.baseline
                text: planCard.plan.period ?? ""
                font.pixelSize: Theme.title3Size
                color: Theme.secondary
                Accessible.ignored: true
            }
        }

        Column {
            spacing: 8
            Repeater {
                model: planCard.plan.perks ?? []
                SymbolLabel {
                    required property string modelData
                    symbol: "checkmark.circle.fill"
                    text: modelData
                }
            }
        }

        ActionButton {
            objectName: "chooseButton"
            Layout.fillWidth: true
            kind: ActionButton.Prominent
            large: true
            enabled: planCard.plan.enabled ?? true
            text: planCard.plan.chooseTitle ?? ""
            onClicked: planCard.chosen()

            BusyIndicator {
                objectName: "planSpinner"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 10
                width: 18
                height: 18
                running: planCard.plan.showsProgress === true
                visible: running
            }
        }
    }
}
