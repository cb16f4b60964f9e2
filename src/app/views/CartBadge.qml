import QtQuick

// The number of cart lines on an accent capsule.
Rectangle {
    property int count: 0

    implicitWidth: Math.max(18, label.implicitWidth + 12)
    implicitHeight: label.implicitHeight + 2
    radius: height / 2
    color: Theme.accent
    Accessible.role: Accessible.StaticText
    Accessible.name: String(count)

    Text {
        textFormat: Text.PlainText
        id: label
        anchors.centerIn: parent
        text: parent.count
        color: "white"
        font.pixelSize: Theme.caption2Size
        font.weight: Font.DemiBold
    }
}
