import QtQuick
import Zarnova

// One group of a settings form: an optional heading, its rows on a rounded panel, and an
// optional caption below.
Column {
    id: section

    property string title
    property string footer
    default property alias rows: rowsColumn.data

    spacing: 6

    Text {
        textFormat: Text.PlainText
        visible: section.title.length > 0
        text: section.title
        font.pixelSize: Theme.headlineSize
        font.weight: Font.DemiBold
        color: Theme.primary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        width: section.width
        height: rowsColumn.implicitHeight + 20
        radius: 8
        color: Theme.withAlpha(Theme.primary, 0.04)
        border.color: Theme.separator

        Column {
            id: rowsColumn
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 10
        }
    }

    Text {
        textFormat: Text.PlainText
        visible: section.footer.length > 0
        width: section.width
        wrapMode: Text.Wrap
        text: section.footer
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
