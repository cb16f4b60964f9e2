import QtQuick
import Zarnova

// A band of light sweeping across its parent, forever, while it is visible: the loading look.
Item {
    id: shimmer

    property real phase: -1

    anchors.fill: parent
    clip: true

    Rectangle {
        width: shimmer.width
        height: shimmer.height
        x: shimmer.phase * 300
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.35) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    NumberAnimation on phase {
        running: shimmer.visible
        from: -1
        to: 1.4
        duration: 1300
        loops: Animation.Infinite
    }
}
