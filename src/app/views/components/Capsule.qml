import QtQuick
import Zarnova

// A small label on a capsule: badges over previews and the detail sheets' chips.
Rectangle {
    id: capsule

    property string symbol
    property string text
    property color textColor: "white"
    property int pixelSize: Theme.caption2Size
    property int weight: Font.Bold
    property real horizontalPadding: 7
    property real verticalPadding: 3

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    radius: height / 2
    color: Theme.ultraThinMaterial
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    SymbolLabel {
        id: label
        anchors.centerIn: parent
        symbol: capsule.symbol
        text: capsule.text
        color: capsule.textColor
        pixelSize: capsule.pixelSize
        weight: capsule.weight
        spacing: 4
    }
}
