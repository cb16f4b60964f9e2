import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// The settings: one tab each for the account, the default wallpaper scope, launch at login, the
// downloaded originals and the app itself; and the "Subscription" alert for a failed "Manage
// Subscription…".
Item {
    id: view

    property QtObject auth: Services.auth
    property QtObject library: Services.library
    property QtObject checkout: Services.checkout
    property QtObject wallpaperController: Services.wallpaperController
    property QtObject launchAtLogin: Services.launchAtLogin
    property QtObject storage: Services.storageUsage
    property QtObject dataFolder: Services.dataFolder
    property QtObject updater: Services.updater
    // False while the window is hidden, so the storage tab reads its size again when it comes back.
    property bool windowShown: true
    property alias currentIndex: tabBar.currentIndex

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabBar
            Layout.fillWidth: true
            Accessible.role: Accessible.PageTabList
            Accessible.name: "Settings"

            Repeater {
                model: [ { title: "Account", symbol: "person.crop.circle" },
                         { title: "Wallpaper", symbol: "rectangle.on.rectangle" },
                         { title: "General", symbol: "gearshape" },
                         { title: "Storage", symbol: "internaldrive" },
                         { title: "About", symbol: "info.circle" } ]
                delegate: TabButton {
                    id: tab
                    required property var modelData
                    required property int index
                    text: tab.modelData.title
                    Accessible.role: Accessible.PageTab
                    Accessible.name: tab.modelData.title
                    Accessible.onPressAction: tab.TabBar.tabBar.currentIndex = tab.index
                    contentItem: Column {
                        spacing: 2
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Theme.symbol(tab.modelData.symbol)
                            font.family: Theme.iconFont
                            font.pixelSize: 20
                            color: tab.checked ? Theme.accent : Theme.secondary
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tab.text
                            font.pixelSize: Theme.captionSize
                            color: tab.checked ? Theme.accent : Theme.primary
                        }
                    }
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabBar.currentIndex

            AccountSettings {
                auth: view.auth
                library: view.library
                checkout: view.checkout
                dataFolder: view.dataFolder
            }
            WallpaperSettings {
                controller: view.wallpaperController
            }
            GeneralSettings {
                launchAtLogin: view.launchAtLogin
            }
            StorageSettings {
                storage: view.storage
                shown: view.windowShown && tabBar.currentIndex === 3
            }
            AboutSettings {
                updater: view.updater
            }
        }
    }

    AlertDialog {
        objectName: "subscriptionAlert"
        title: "Subscription"
        message: view.checkout && view.checkout.lastError ? view.checkout.lastError : ""
        visible: message.length > 0
        onDismissed: if (view.checkout) view.checkout.clearLastError()
    }
}
