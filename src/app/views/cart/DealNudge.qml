import QtQuick
import QtQuick.Controls
import Zarnova

// How many more items unlock a deal, with a bar of the way there.
Rectangle {
    id: nudge

    // {text, progress}
    property var deal: ({ text: "", progress: 0 })

    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: Theme.withAlpha(Theme.accent, 0.08)
    Accessible.role: Accessible.StaticText
    Accessible.name: deal.text

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        SymbolLabel {
            symbol: "sparkles"
            text: nudge.deal.text
            weight: Font.Medium
            color: Theme.accent
        }
        ProgressBar {
            objectName: "dealProgress"
            width: parent.width
            value: nudge.deal.progress
            Accessible.ignored: true
        }
    }
}
