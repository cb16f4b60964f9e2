import QtQuick
import Zarnova

// A titled row of cards that scrolls sideways.
Column {
    id: carousel

    property string title
    property string subtitle
    // A model of cards (rows with the card's roles).
    property alias cards: list.model
    readonly property alias count: list.count

    signal chosen(var card)

    spacing: 14

    SectionHeader {
        title: carousel.title
        subtitle: carousel.subtitle
    }

    ListView {
        id: list
        width: carousel.width
        height: 260 / 1.6 + 60
        orientation: ListView.Horizontal
        spacing: 18
        leftMargin: 2
        rightMargin: 2
        topMargin: 6
        bottomMargin: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: carousel.title
        delegate: Item {
            id: cell
            required property var model
            width: 260
            height: card.implicitHeight
            ItemCard {
                id: card
                width: parent.width
                model: cell.model
                onClicked: carousel.chosen(cell.model)
            }
        }
    }
}
