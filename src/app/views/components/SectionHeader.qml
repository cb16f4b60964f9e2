import QtQuick
import Zarnova

// A block's title with an optional line under it.
Column {
    property string title
    property string subtitle

    spacing: 2

    Text {
        textFormat: Text.PlainText
        text: parent.title
        font.pixelSize: Theme.title2Size
        font.weight: Font.Bold
        color: Theme.primary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Text {
        textFormat: Text.PlainText
        visible: parent.subtitle.length > 0
        text: parent.subtitle
        font.pixelSize: Theme.subheadlineSize
        color: Theme.secondary
    }
}
