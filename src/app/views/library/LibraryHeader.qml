import QtQuick
import QtQuick.Layouts
import Zarnova

// The library's count, membership badge, last sync and sync error, pinned over the grid.
Rectangle {
    id: header

    property string countText
    property bool showsSubscriberBadge: false
    // "Synced …", or empty before the first sync.
    property string syncedText
    property string syncError
    property string syncErrorActionTitle

    signal syncErrorActionChosen()

    implicitHeight: column.implicitHeight + 24
    color: Theme.barMaterial

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Text {
                textFormat: Text.PlainText
                objectName: "libraryCount"
                text: header.countText
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
                color: Theme.primary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            SubscriberBadge {
                objectName: "subscriberBadge"
                visible: header.showsSubscriberBadge
            }
            Item { Layout.fillWidth: true }
            SymbolLabel {
                objectName: "syncedLabel"
                visible: header.syncedText.length > 0
                symbol: "arrow.triangle.2.circlepath"
                text: header.syncedText
                pixelSize: Theme.captionSize
                color: Theme.secondary
            }
        }

        RowLayout {
            objectName: "syncErrorRow"
            Layout.fillWidth: true
            visible: header.syncError.length > 0
            spacing: 8
            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignTop
                text: Theme.symbol("exclamationmark.triangle.fill")
                font.family: Theme.iconFont
                font.pixelSize: Theme.captionSize + 2
                color: Theme.orange
                Accessible.ignored: true
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: header.syncError
                font.pixelSize: Theme.captionSize
                color: Theme.orange
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: header.syncError
            }
            ActionButton {
                objectName: "syncErrorAction"
                text: header.syncErrorActionTitle
                onClicked: header.syncErrorActionChosen()
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.separator
    }
}
