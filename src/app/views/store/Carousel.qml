import QtQuick
import Zarnova

// A titled row of cards that scrolls sideways.
Column {
    id: carousel

    property string title
    property string subtitle
    property var cards: []

    signal chosen(var card)

    spacing: 14

    SectionHeader {
        title: carousel.title
        subtitle: carousel.subtitle
    }

    ListView {
        width: carousel.width
        height: 260 / 1.6 + 60
        orientation: ListView.Horizontal
        spacing: 18
        leftMargin: 2
        rightMargin: 2
        topMargin: 6
        bottomMargin: 6
        clip: true
        model: carousel.cards
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: carousel.title
        delegate: ItemCard {
            required property var modelData
            width: 260
            model: modelData
            onClicked: carousel.chosen(modelData)
        }
    }
}
