import QtQuick
import QtQuick.Layouts
import Zarnova

// The scope a wallpaper is set for unless chosen otherwise: the same choice as every "Set for"
// picker, so a change here shows there at once.
Column {
    id: wallpaper

    property QtObject controller

    padding: 20

    FormSection {
        width: wallpaper.width - 2 * wallpaper.padding
        footer: "“All Spaces” updates every desktop on every display and verifies the change stuck. "
                + "If a desktop update changes the wallpaper system, the app falls back to updating "
                + "desktops as you switch to them — and tells you so."

        RowLayout {
            width: parent.width
            Text {
                textFormat: Text.PlainText
                text: "Default scope"
                font.pixelSize: Theme.bodySize
                color: Theme.primary
                Accessible.ignored: true
            }
            Item { Layout.fillWidth: true }
            ScopePicker {
                objectName: "defaultScope"
                controller: wallpaper.controller
                Accessible.name: "Default scope"
            }
        }
    }
}
