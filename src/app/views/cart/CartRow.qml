import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// One cart line: preview, title with its kind and sale badges, the stored price and a remove button.
Item {
    id: row

    // A row as CartPresenter computes it.
    property var line: ({})

    signal removeRequested()

    implicitHeight: 55 + 2 * 10

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 14

        Item {
            Layout.preferredWidth: 88
            Layout.preferredHeight: 55
            PreviewImage {
                anchors.fill: parent
                path: row.line.previewPath ?? ""
                cornerRadius: 10
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: "transparent"
                border.color: Theme.withAlpha(Theme.primary, 0.06)
            }
        }

        Column {
            Layout.fillWidth: true
            spacing: 5
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.line.title ?? ""
                elide: Text.ElideRight
                font.pixelSize: Theme.calloutSize
                font.weight: Font.DemiBold
                color: Theme.primary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                spacing: 6
                Capsule {
                    text: row.line.kindText ?? ""
                    textColor: Theme.secondary
                    weight: Font.Medium
                    color: Theme.quaternary
                }
                Capsule {
                    objectName: "saleBadge"
                    visible: row.line.onSale === true
                    text: "SALE"
                    color: Theme.pink
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            text: row.line.priceText ?? ""
            font.pixelSize: Theme.calloutSize
            font.weight: Font.Medium
            color: Theme.primary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ActionButton {
            objectName: "removeButton"
            kind: ActionButton.Plain
            symbol: "trash"
            tint: Theme.secondary
            accessibleName: row.line.removeAccessibleName ?? ""
            ToolTip.visible: hovered
            ToolTip.text: "Remove from cart"
            onClicked: row.removeRequested()
        }
    }
}
