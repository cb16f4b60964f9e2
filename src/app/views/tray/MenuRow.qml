import QtQuick
import QtQuick.Controls
import Zarnova

// One row of the panel: a symbol and a title across the whole width, highlighted under the
// pointer while enabled; a disabled row ignores clicks and draws dimmed.
AbstractButton {
    id: menuRow

    property string symbol

    implicitHeight: label.implicitHeight + 10
    leftPadding: 8
    rightPadding: 8
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    background: Rectangle {
        objectName: "rowHighlight"
        radius: 6
        color: menuRow.hovered && menuRow.enabled ? Theme.quaternary : "transparent"
    }

    contentItem: SymbolLabel {
        id: label
        symbol: menuRow.symbol
        text: menuRow.text
        color: menuRow.enabled ? Theme.primary : Theme.tertiary
    }
}
