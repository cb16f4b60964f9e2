import QtQuick

// Stands in for CartService.
QtObject {
    property var items: []
    function addLine(line) { items = items.concat([line]) }
}
