import QtQuick
import Zarnova

// A symbol and a text side by side, like a label with an icon; either may be hidden.
Row {
    id: label

    property string symbol
    property string text
    property bool showsTitle: true
    property color color: Theme.primary
    property int pixelSize: Theme.calloutSize
    property int weight: Font.Normal

    spacing: 5
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        visible: label.symbol.length > 0
        text: label.symbol.length > 0 ? Theme.symbol(label.symbol) : ""
        font.family: Theme.iconFont
        font.pixelSize: label.pixelSize + 2
        color: label.color
        Accessible.ignored: true
    }
    Text {
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        visible: label.showsTitle
        text: label.text
        font.pixelSize: label.pixelSize
        font.weight: label.weight
        color: label.color
        Accessible.ignored: true
    }
}
