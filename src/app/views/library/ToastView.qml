import QtQuick
import Zarnova

// A short confirmation on a capsule near the bottom edge; it rises in and sinks out, fading.
Rectangle {
    id: toast

    // Empty while nothing shows.
    property string text
    readonly property bool shown: text.length > 0
    property string shownText

    onTextChanged: if (text.length > 0) shownText = text

    implicitWidth: label.implicitWidth + 32
    implicitHeight: label.implicitHeight + 20
    radius: height / 2
    color: Theme.regularMaterial
    border.color: Theme.withAlpha(Theme.primary, 0.06)
    border.width: 1
    visible: opacity > 0
    opacity: shown ? 1 : 0
    anchors.bottomMargin: shown ? 26 : -implicitHeight
    Accessible.role: Accessible.AlertMessage
    Accessible.name: shown ? text : ""

    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
    Behavior on anchors.bottomMargin { SpringAnimation { spring: 4; damping: 0.5; epsilon: 0.5 } }

    SoftShadow {
        anchors.fill: parent
        z: -1
        cornerRadius: toast.radius
        strength: 0.18
        radius: 14
        offsetY: 6
    }

    SymbolLabel {
        id: label
        anchors.centerIn: parent
        symbol: "checkmark.circle.fill"
        text: toast.shownText
        weight: Font.Medium
    }
}
