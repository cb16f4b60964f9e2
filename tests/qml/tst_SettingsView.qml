import QtQuick
import QtTest
import Zarnova
import "fakes"
import "helpers/Find.js" as Find

Item {
    width: 480
    height: 360

    Component { id: authComponent; FakeAuth {} }
    Component { id: libraryComponent; FakeLibrary {} }
    Component { id: checkoutComponent; FakeCheckout {} }
    Component { id: controllerComponent; FakeWallpaperController {} }
    Component { id: launchComponent; FakeLaunchAtLogin {} }
    Component { id: storageComponent; FakeStorageUsage {} }
    Component { id: dataFolderComponent; FakeDataFolder {} }
    Component { id: updaterComponent; FakeUpdater {} }
    Component { id: viewComponent; SettingsView { anchors.fill: parent } }
    Component { id: pickerComponent; ScopePicker {} }
    Component { id: windowComponent; SettingsWindow {} }

    TestCase {
        name: "SettingsView"
        when: windowShown

        property var auth
        property var library
        property var checkout
        property var controller
        property var launch
        property var storage
        property var updater
        property var dataFolder

        function make(updaterObject) {
            auth = createTemporaryObject(authComponent, null)
            library = createTemporaryObject(libraryComponent, null)
            checkout = createTemporaryObject(checkoutComponent, null)
            controller = createTemporaryObject(controllerComponent, null)
            launch = createTemporaryObject(launchComponent, null)
            storage = createTemporaryObject(storageComponent, null)
            dataFolder = createTemporaryObject(dataFolderComponent, null)
            return createTemporaryObject(viewComponent, parent, {
                auth: auth, library: library, checkout: checkout, wallpaperController: controller,
                launchAtLogin: launch, storage: storage, dataFolder: dataFolder,
                updater: updaterObject === undefined ? null : updaterObject
            })
        }

        function named(view, name) {
            return Find.byName(view, name)
        }

        function press(item) {
            verify(item, "nothing to press")
            item.Accessible.pressAction()
        }

        function showTab(view, title) {
            press(named(view, title))
            tryVerify(() => named(view, title).checked)
        }

        function test_windowIsItsFixedSizeWithFiveTabs() {
            const window = createTemporaryObject(windowComponent, null)
            compare(window.width, 480)
            compare(window.height, 360)
            compare(window.minimumWidth, window.maximumWidth)
            compare(window.minimumHeight, window.maximumHeight)
            const view = make()
            const titles = ["Account", "Wallpaper", "General", "Storage", "About"]
            let previous = -1
            for (const title of titles) {
                const tab = named(view, title)
                verify(tab, title)
                verify(tab.x > previous, title + " in order")
                previous = tab.x
            }
        }

        function test_signedOut() {
            const view = make()
            verify(named(view, "You're not signed in."))
            verify(named(view, "Sign In…"))
            verify(!named(view, "Sign Out"))
            verify(!named(view, "Manage Subscription…"))
            press(named(view, "Sign In…"))
            tryVerify(() => Find.byName(view.Window.window.contentItem, "Sign in or create your account") !== null)
        }

        function test_signedInAccount_data() {
            return [
                { tag: "free", email: "jane.doe@example.com", member: false, initials: "JA", label: "Free account" },
                { tag: "member", email: "7k2m@example.com", member: true, initials: "KM", label: "Subscriber" },
                { tag: "no letters", email: "12345@example.com", member: false, initials: "?", label: "Free account" }
            ]
        }

        function test_signedInAccount(data) {
            const view = make()
            auth.isSignedIn = true
            auth.email = data.email
            library.isSubscriber = data.member
            verify(named(view, data.email))
            verify(named(view, data.label))
            compare(Find.byObjectName(view, "initials").text, data.initials)
            verify(!named(view, "You're not signed in."))
            verify(!named(view, "Sign In…"))
            verify(named(view, "Sign Out"))
            compare(named(view, "Manage Subscription…") !== null, data.member)
        }

        // A data folder that cannot be made is told on the account tab, and only then.
        function test_unusableDataFolderIsShown() {
            const view = make()
            const notice = Find.byObjectName(view, "dataFolderNotice")
            verify(!notice.visible)
            const text = "Nothing can be saved on this computer: the folder /home/x/.local/share/Zarnova cannot be created (Permission denied). Your cart and sign-in last only until you quit."
            dataFolder.notice = text
            verify(named(view, text))
        }

        // A sign-out that could not remove the saved session is told on the tab it was pressed on.
        function test_failedSignOutIsShown() {
            const view = make()
            auth.isSignedIn = true
            auth.email = "jane.doe@example.com"
            verify(!Find.byObjectName(view, "signOutNotice").visible)
            auth.signOutError = "You're still signed in: the saved sign-in could not be removed from this computer."
            verify(named(view, auth.signOutError))
        }

        function test_subscriptionAlertShowsAndClearsTheCheckoutError() {
            const view = make()
            const alert = findChild(view, "subscriptionAlert")
            verify(!alert.visible)
            checkout.lastError = "The billing portal could not be opened."
            tryVerify(() => alert.opened)
            compare(alert.title, "Subscription")
            compare(alert.message, "The billing portal could not be opened.")
            press(Find.byName(alert.contentItem, "OK"))
            tryVerify(() => checkout.lastError === "")
            tryVerify(() => !alert.visible)
        }

        function test_defaultScopeIsTheScopePickersChoice() {
            const view = make()
            showTab(view, "Wallpaper")
            verify(named(view, "“All Spaces” updates every desktop on every display and verifies the change stuck. "
                               + "If a desktop update changes the wallpaper system, the app falls back to updating "
                               + "desktops as you switch to them — and tells you so."))
            const sheetPicker = createTemporaryObject(pickerComponent, parent, { controller: controller })
            const settingsPicker = Find.byObjectName(view, "defaultScope")
            compare(settingsPicker.Accessible.name, "Default scope")

            mouseClick(Find.byName(settingsPicker, "All Spaces"))
            compare(controller.scope, "allSpaces")
            compare(UserDefaults.text("zn.defaultScope"), "allSpaces")
            verify(Find.byName(sheetPicker, "All Spaces").selected)

            mouseClick(Find.byName(sheetPicker, "This Space"))
            verify(Find.byName(settingsPicker, "This Space").selected)
            verify(!Find.byName(settingsPicker, "All Spaces").selected)
        }

        function test_launchAtLogin_data() {
            return [ { tag: "accepted", refuses: false, after: true },
                     { tag: "refused: springs back", refuses: true, after: false } ]
        }

        function test_launchAtLogin(data) {
            const view = make()
            launch.refuses = data.refuses
            showTab(view, "General")
            verify(named(view, "Opens Zarnova in the system tray when you log in."))
            const toggle = Find.byObjectName(view, "launchAtLogin")
            verify(!toggle.checked)
            mouseClick(toggle)
            compare(launch.requests, [true])
            compare(launch.enabled, data.after)
            tryCompare(toggle, "checked", data.after)
        }

        function test_storageReadsOnShowAndRemoves() {
            const view = make()
            storage.onDisk = 4200000
            compare(storage.refreshes, 0)
            showTab(view, "Storage")
            compare(storage.refreshes, 1)
            const row = Find.byObjectName(view, "downloadedOriginals")
            compare(row.Accessible.name, "Downloaded originals, 4.2 MB")
            verify(named(view, "Original full-resolution images are cached here after you set them as wallpaper."))
            const remove = named(view, "Remove Downloaded Originals")
            verify(remove.enabled)
            press(remove)
            compare(storage.removals, 1)
            compare(row.Accessible.name, "Downloaded originals, Zero KB")
            verify(!remove.enabled)
            // Back to the tab: read again.
            showTab(view, "About")
            showTab(view, "Storage")
            compare(storage.refreshes, 3)
        }

        function test_emptyCacheCannotBeRemoved() {
            const view = make()
            showTab(view, "Storage")
            compare(Find.byObjectName(view, "downloadedOriginals").Accessible.name, "Downloaded originals, Zero KB")
            const remove = named(view, "Remove Downloaded Originals")
            verify(!remove.enabled)
            press(remove)
            compare(storage.removals, 0)
        }

        function test_aboutWithoutUpdater_data() {
            return [ { tag: "no updater", configured: undefined },
                     { tag: "not configured", configured: false } ]
        }

        function test_aboutWithoutUpdater(data) {
            const updater = data.configured === undefined ? null
                          : createTemporaryObject(updaterComponent, null, {
                                isConfigured: false, automaticallyChecksForUpdates: true,
                                canCheckForUpdates: true, lastUpdateCheckDate: new Date() })
            const view = make(updater)
            showTab(view, "About")
            const automatic = Find.byObjectName(view, "automaticChecks")
            verify(!automatic.checked)
            verify(!automatic.enabled)
            compare(Find.byObjectName(view, "lastChecked").text, "Updates are checked in the background")
            verify(!named(view, "Check for Updates…").enabled)
            verify(named(view, "Zarnova"))
            const version = SettingsPresenter.versionText()
            verify(/^Version .+ \(.+\)$/.test(version), version)
            verify(named(view, version))
            for (const link of ["License", "Privacy", "Contact"])
                verify(named(view, link), link)
        }

        function test_aboutWithConfiguredUpdater() {
            const updater = createTemporaryObject(updaterComponent, null, {
                isConfigured: true, automaticallyChecksForUpdates: true, canCheckForUpdates: true,
                lastUpdateCheckDate: new Date(Date.now() - 2 * 3600 * 1000) })
            const view = make(updater)
            showTab(view, "About")
            const automatic = Find.byObjectName(view, "automaticChecks")
            verify(automatic.checked)
            verify(automatic.enabled)
            compare(Find.byObjectName(view, "lastChecked").text, "Last checked 2 hours ago")
            mouseClick(automatic)
            compare(updater.automaticallyChecksForUpdates, false)
            press(named(view, "Check for Updates…"))
            compare(updater.checks, 1)
            // A check under way: no second one.
            updater.canCheckForUpdates = false
            verify(!named(view, "Check for Updates…").enabled)
            updater.lastUpdateCheckDate = null
            compare(Find.byObjectName(view, "lastChecked").text, "Updates are checked in the background")
        }
    }
}
