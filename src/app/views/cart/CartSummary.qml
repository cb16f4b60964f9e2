import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// The deal nudges, the price lines and the checkout button, on a panel under the lines.
Rectangle {
    id: summary

    // The cart as CartPresenter computes it.
    property var cart: ({})
    property bool working: false

    signal checkoutRequested()

    implicitHeight: column.implicitHeight + 36
    radius: 12
    color: Theme.regularMaterial
    border.color: Theme.withAlpha(Theme.primary, 0.06)

    SoftShadow {
        anchors.fill: parent
        z: -1
        cornerRadius: 12
        strength: 0.1
        radius: 14
        offsetY: 4
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        DealNudge {
            objectName: "wallpaperNudge"
            Layout.fillWidth: true
            visible: summary.cart.wallpaperNudge !== null && summary.cart.wallpaperNudge !== undefined
            deal: visible ? summary.cart.wallpaperNudge : ({ text: "", progress: 0 })
        }
        DealNudge {
            objectName: "packNudge"
            Layout.fillWidth: true
            visible: summary.cart.packNudge !== null && summary.cart.packNudge !== undefined
            deal: visible ? summary.cart.packNudge : ({ text: "", progress: 0 })
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 9

            PriceLine { label: "Subtotal"; value: summary.cart.subtotalText ?? "" }
            PriceLine {
                objectName: "discountLine"
                visible: (summary.cart.discountText ?? "").length > 0
                label: "Bundle discount"
                value: summary.cart.discountText ?? ""
                color: Theme.green
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.separator }
            PriceLine {
                label: "Total"
                value: summary.cart.totalText ?? ""
                pixelSize: Theme.title3Size
                weight: Font.Bold
            }
        }

        ActionButton {
            id: checkoutButton
            objectName: "checkoutButton"
            Layout.fillWidth: true
            kind: ActionButton.Prominent
            large: true
            enabled: !summary.working
            text: summary.cart.checkoutTitle ?? ""
            accessibleName: summary.cart.showsSpinner ? "Checkout" : text
            onClicked: summary.checkoutRequested()

            BusyIndicator {
                objectName: "checkoutSpinner"
                anchors.centerIn: parent
                width: 20
                height: 20
                running: summary.cart.showsSpinner === true
                visible: running
            }
        }
    }

    component PriceLine: RowLayout {
        id: priceLine
        property string label
        property string value
        property color color: Theme.primary
        property int pixelSize: Theme.bodySize
        property int weight: Font.Normal
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: label + ", " + value
        Text {
            textFormat: Text.PlainText
            text: priceLine.label
            color: priceLine.color
            font.pixelSize: priceLine.pixelSize
            font.weight: priceLine.weight
        }
        Item { Layout.fillWidth: true }
        Text {
            textFormat: Text.PlainText
            text: priceLine.value
            color: priceLine.color
            font.pixelSize: priceLine.pixelSize
            font.weight: priceLine.weight
        }
    }
}
