import QtQuick

// Lifts its content towards the pointer: scales it up and deepens its shadow while hovered.
Item {
    id: lift

    property real liftScale: 1.02
    property real cornerRadius: 10
    property bool hovering: hover.hovered
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    scale: hovering ? liftScale : 1

    Behavior on scale { SpringAnimation { spring: 5; damping: 0.7; epsilon: 0.001 } }

    SoftShadow {
        anchors.fill: parent
        cornerRadius: lift.cornerRadius
        radius: lift.hovering ? 16 : 6
        strength: lift.hovering ? 0.22 : 0.10
        offsetY: lift.hovering ? 8 : 3
        Behavior on radius { NumberAnimation { duration: 240; easing.type: Easing.OutBack } }
        Behavior on offsetY { NumberAnimation { duration: 240; easing.type: Easing.OutBack } }
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    HoverHandler { id: hover }
}
