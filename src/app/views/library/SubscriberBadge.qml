import QtQuick
import Zarnova

// "Subscriber" on a tinted capsule, for an active membership.
Rectangle {
    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Theme.withAlpha(Theme.accent, 0.12)
    border.color: Theme.withAlpha(Theme.accent, 0.22)
    Accessible.role: Accessible.StaticText
    Accessible.name: "Subscriber"

    SymbolLabel {
        id: label
        anchors.centerIn: parent
        symbol: "star.circle.fill"
        text: "Subscriber"
        pixelSize: Theme.captionSize
        weight: Font.DemiBold
        color: Theme.accent
    }
}
