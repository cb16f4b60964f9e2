import QtQuick

// Stands in for CartService.
QtObject {
    property var items: []
    function addLine(line) { items = items.concat([line]) }
    function removeLine(line) { items = items.filter(i => !(i.kind === line.kind && i.id === line.id)) }
}
