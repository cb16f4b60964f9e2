import QtQuick

// A soft black shadow drawn as rings of falling opacity behind a rounded shape; no shader, so it
// also renders with the software scene graph.
Item {
    id: shadow

    property real radius: 6
    property real strength: 0.1
    property real offsetY: 3
    property real cornerRadius: 10

    Repeater {
        model: 4
        Rectangle {
            required property int index
            readonly property real grow: shadow.radius * (index + 1) / 4
            x: -grow / 2
            y: shadow.offsetY - grow / 2
            width: shadow.width + grow
            height: shadow.height + grow
            radius: shadow.cornerRadius + grow / 2
            color: Qt.rgba(0, 0, 0, shadow.strength / 4)
        }
    }
}
