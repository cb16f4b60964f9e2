import QtQuick
import Zarnova

// The top of a detail sheet: the preview across its width with the title and one fact over a
// darkening gradient.
Item {
    id: hero

    property string path
    property string title
    property string factSymbol
    property string factText

    height: 400

    PreviewImage {
        anchors.fill: parent
        path: hero.path
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.6) }
        }
    }
    Column {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: parent.width - 48
        spacing: 6
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: hero.title
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            font.pixelSize: Theme.largeTitleSize
            font.weight: Font.Bold
            color: "white"
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        SymbolLabel {
            visible: hero.factText.length > 0
            symbol: hero.factSymbol
            text: hero.factText
            color: Qt.rgba(1, 1, 1, 0.92)
            weight: Font.Medium
        }
    }
}
