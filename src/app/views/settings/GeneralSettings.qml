import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// Launch at login. The switch shows the stored preference; a change the desktop refuses springs back.
Column {
    id: general

    property QtObject launchAtLogin

    padding: 20

    FormSection {
        width: general.width - 2 * general.padding
        footer: "Opens Zarnova in the system tray when you log in."

        RowLayout {
            width: parent.width
            Text {
                textFormat: Text.PlainText
                text: "Launch at login"
                font.pixelSize: Theme.bodySize
                color: Theme.primary
                Accessible.ignored: true
            }
            Item { Layout.fillWidth: true }
            Switch {
                id: toggle
                objectName: "launchAtLogin"
                checked: general.launchAtLogin !== null && general.launchAtLogin.enabled
                enabled: general.launchAtLogin !== null
                onToggled: general.launchAtLogin.enabled = checked
                Accessible.name: "Launch at login"
                Accessible.onPressAction: { toggle.toggle(); toggle.toggled() }
                Accessible.onToggleAction: { toggle.toggle(); toggle.toggled() }
            }
        }
    }
}
