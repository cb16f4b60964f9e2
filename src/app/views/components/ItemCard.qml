import QtQuick
import QtQuick.Controls
import Zarnova

// A catalog card: the preview with its badges, the title, and the price or the access the user has.
// One pressable element for assistive tools, named by title, subtitle and price or access.
AbstractButton {
    id: card

    // A card: a row of the catalog's models, or a map with the same keys.
    property var model: ({})
    readonly property string path: model.path ?? ""
    readonly property string title: model.title ?? ""
    readonly property string subtitle: model.subtitle ?? ""
    readonly property var price: model.price ?? ({ cents: 0, defaultCents: 0, isOnSale: false })
    readonly property bool owned: model.owned ?? false
    readonly property bool locked: model.locked ?? false
    readonly property bool includedWithSubscription: model.includedWithSubscription ?? false
    readonly property string topTrailingBadge: owned ? "owned" : includedWithSubscription ? "included"
                                             : price.isOnSale ? "sale" : ""
    readonly property string statusRow: owned ? "owned" : includedWithSubscription ? "included"
                                      : locked ? "locked" : "price"

    implicitWidth: 260
    implicitHeight: column.implicitHeight
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: model.accessibleName ?? title
    Accessible.onPressAction: clicked()

    contentItem: Column {
        id: column
        spacing: 7
        width: card.width

        HoverLift {
            width: card.width
            height: width / 1.6
            liftScale: 1.02
            hovering: card.hovered

            PreviewImage {
                anchors.fill: parent
                path: card.path
                cornerRadius: 10
            }

            Capsule {
                objectName: "subscribersBadge"
                visible: card.locked && !card.owned
                x: 7
                y: 7
                symbol: "crown.fill"
                text: "Subscribers"
            }

            Rectangle {
                objectName: "accessSeal"
                visible: card.topTrailingBadge === "owned" || card.topTrailingBadge === "included"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 7
                width: 26
                height: 26
                radius: 13
                color: card.topTrailingBadge === "owned" ? Theme.green : Theme.accent
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Theme.symbol(card.topTrailingBadge === "owned" ? "checkmark.seal.fill" : "crown.fill")
                    font.family: Theme.iconFont
                    font.pixelSize: Theme.bodySize + 3
                    color: "white"
                }
            }

            Capsule {
                objectName: "saleBadge"
                visible: card.topTrailingBadge === "sale"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 7
                text: "SALE"
                color: Theme.pink
            }
        }

        Column {
            width: parent.width
            spacing: 1
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: card.title
                elide: Text.ElideRight
                font.pixelSize: Theme.calloutSize
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                visible: card.subtitle.length > 0
                text: card.subtitle
                elide: Text.ElideRight
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
            }
        }

        Item {
            objectName: "statusRow"
            width: parent.width
            implicitHeight: Math.max(tag.implicitHeight, access.implicitHeight)
            height: implicitHeight

            PriceTag {
                id: tag
                visible: card.statusRow === "owned" || card.statusRow === "price"
                owned: card.owned
                price: card.price
            }
            SymbolLabel {
                id: access
                visible: card.statusRow === "included" || card.statusRow === "locked"
                symbol: card.statusRow === "included" ? "crown.fill" : "crown"
                text: card.statusRow === "included" ? "Included" : "Subscribers only"
                color: card.statusRow === "included" ? Theme.accent : Theme.secondary
                weight: card.statusRow === "included" ? Font.Medium : Font.Normal
            }
        }
    }
}
