import QtQuick
import QtQuick.Controls
import Zarnova

// The featured wallpaper across the top of Discover: its preview, a "Featured" badge, the title,
// one line of description and "View".
AbstractButton {
    id: hero

    // A wallpaper's card: its row of the catalog's models.
    property var card: ({})
    readonly property string description: card.item && card.item.description ? card.item.description : ""

    implicitHeight: 360
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: "Featured, " + (card.accessibleName ?? "")
    Accessible.onPressAction: clicked()

    contentItem: HoverLift {
        liftScale: 1.01
        cornerRadius: 12
        hovering: hero.hovered

        PreviewImage {
            anchors.fill: parent
            path: hero.card.path ?? ""
            cornerRadius: 12
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            gradient: Gradient {
                GradientStop { position: 0.35; color: Qt.rgba(0, 0, 0, 0) }
                GradientStop { position: 0.72; color: Qt.rgba(0, 0, 0, 0.35) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.72) }
            }
        }

        Column {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            padding: 28
            spacing: 14
            width: Math.min(560, parent.width)

            Capsule {
                symbol: "sparkles"
                text: "FEATURED"
                pixelSize: Theme.captionSize
                horizontalPadding: 11
                verticalPadding: 5
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.22)
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width - 56
                text: hero.card.title ?? ""
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font.pixelSize: Theme.largeTitleSize
                font.weight: Font.Bold
                color: "white"
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width - 56
                visible: hero.description.length > 0
                text: hero.description
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.calloutSize
                color: Qt.rgba(1, 1, 1, 0.85)
            }
            Rectangle {
                implicitWidth: view.implicitWidth + 36
                implicitHeight: view.implicitHeight + 20
                radius: height / 2
                color: "white"
                SymbolLabel {
                    id: view
                    anchors.centerIn: parent
                    text: "View"
                    symbol: "arrow.forward"
                    color: "black"
                    weight: Font.DemiBold
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }
    }
}
