import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// The app's name, version and icon; update checking; the web site's license, privacy and contact pages.
Column {
    id: about

    // The updater: `isConfigured`, `canCheckForUpdates`, `automaticallyChecksForUpdates`,
    // `lastUpdateCheckDate`, `checkForUpdates()`; null reads as not configured.
    property QtObject updater
    readonly property bool configured: updater !== null && updater.isConfigured === true

    padding: 20
    spacing: 14

    FormSection {
        width: about.width - 2 * about.padding

        Row {
            spacing: 12
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 44
                sourceSize: Qt.size(88, 88)
                source: "qrc:/icons/com.quenby.zarnova.svg"
                Accessible.ignored: true
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    text: "Zarnova"
                    font.pixelSize: Theme.headlineSize
                    font.weight: Font.Bold
                    color: Theme.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    textFormat: Text.PlainText
                    text: SettingsPresenter.versionText()
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    FormSection {
        width: about.width - 2 * about.padding
        title: "Updates"

        RowLayout {
            width: parent.width
            Text {
                textFormat: Text.PlainText
                text: "Automatically check for updates"
                font.pixelSize: Theme.bodySize
                color: Theme.primary
                Accessible.ignored: true
            }
            Item { Layout.fillWidth: true }
            Switch {
                id: automatic
                objectName: "automaticChecks"
                checked: about.configured && about.updater.automaticallyChecksForUpdates
                enabled: about.configured
                onToggled: if (about.configured) about.updater.automaticallyChecksForUpdates = checked
                Accessible.name: "Automatically check for updates"
                Accessible.onPressAction: if (enabled) { automatic.toggle(); automatic.toggled() }
                Accessible.onToggleAction: if (enabled) { automatic.toggle(); automatic.toggled() }
            }
        }

        RowLayout {
            width: parent.width
            Text {
                textFormat: Text.PlainText
                objectName: "lastChecked"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: SettingsPresenter.updateCheckLabel(about.configured,
                                                         about.configured ? about.updater.lastUpdateCheckDate : null)
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            CheckForUpdatesButton { updater: about.updater }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 14
        Repeater {
            model: [ { title: "License", page: "license" }, { title: "Privacy", page: "privacy" },
                     { title: "Contact", page: "contact" } ]
            delegate: Row {
                id: link
                required property var modelData
                required property int index
                spacing: 14
                Text {
                    textFormat: Text.PlainText
                    visible: link.index > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: "·"
                    font.pixelSize: Theme.calloutSize
                    color: Theme.tertiary
                    Accessible.ignored: true
                }
                ActionButton {
                    kind: ActionButton.Plain
                    text: link.modelData.title
                    onClicked: Qt.openUrlExternally(AccountPresenter.sitePage(link.modelData.page))
                    Accessible.role: Accessible.Link
                }
            }
        }
    }
}
