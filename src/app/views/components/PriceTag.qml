import QtQuick
import Zarnova

// A price, or "Owned": on sale the price turns pink beside the usual price struck through.
Item {
    id: tag

    // {cents, defaultCents, isOnSale}
    property var price: ({ cents: 0, defaultCents: 0, isOnSale: false })
    property bool owned: false
    property int pixelSize: Theme.calloutSize

    implicitWidth: owned ? ownedLabel.implicitWidth : prices.implicitWidth
    implicitHeight: owned ? ownedLabel.implicitHeight : prices.implicitHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: owned ? "Owned" : StorePresenter.priceAccessibilityText(price)

    SymbolLabel {
        id: ownedLabel
        visible: tag.owned
        text: "Owned"
        symbol: "checkmark.seal.fill"
        color: Theme.green
        pixelSize: tag.pixelSize
        weight: Font.Medium
    }

    Row {
        id: prices
        visible: !tag.owned
        spacing: 6
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: StorePresenter.money(tag.price.cents)
            font.pixelSize: tag.pixelSize
            font.weight: Font.DemiBold
            color: tag.price.isOnSale ? Theme.pink : Theme.primary
            Accessible.ignored: true
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            visible: tag.price.isOnSale
            text: StorePresenter.money(tag.price.defaultCents)
            font.pixelSize: Theme.calloutSize
            font.strikeout: true
            color: Theme.secondary
            Accessible.ignored: true
        }
    }
}
