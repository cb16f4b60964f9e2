import QtQuick
import QtQuick.Layouts
import Zarnova

// The downloaded originals: the room they take, read each time the tab shows, and removing them.
Column {
    id: storageTab

    // A StorageUsage: `sizeText`, `canRemove`, `refresh()`, `removeDownloadedOriginals()`.
    property QtObject storage
    // True while the tab is on screen.
    property bool shown: false

    padding: 20
    spacing: 16

    onShownChanged: if (shown && storage) storage.refresh()
    Component.onCompleted: if (shown && storage) storage.refresh()

    FormSection {
        width: storageTab.width - 2 * storageTab.padding
        footer: "Original full-resolution images are cached here after you set them as wallpaper."

        RowLayout {
            objectName: "downloadedOriginals"
            readonly property string sizeText: storageTab.storage ? storageTab.storage.sizeText : ""
            width: parent.width
            Accessible.role: Accessible.StaticText
            Accessible.name: "Downloaded originals, " + sizeText

            Text {
                textFormat: Text.PlainText
                text: "Downloaded originals"
                font.pixelSize: Theme.bodySize
                color: Theme.primary
                Accessible.ignored: true
            }
            Item { Layout.fillWidth: true }
            Text {
                textFormat: Text.PlainText
                text: parent.sizeText
                font.pixelSize: Theme.bodySize
                color: Theme.secondary
                Accessible.ignored: true
            }
        }
    }

    FormSection {
        width: storageTab.width - 2 * storageTab.padding

        ActionButton {
            text: "Remove Downloaded Originals"
            symbol: "trash"
            kind: ActionButton.Plain
            tint: Theme.red
            enabled: storageTab.storage !== null && storageTab.storage.canRemove
            onClicked: storageTab.storage.removeDownloadedOriginals()
        }
    }
}
