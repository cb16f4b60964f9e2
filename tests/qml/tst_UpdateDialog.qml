import QtQuick
import QtTest
import Zarnova
import "fakes"
import "helpers/Find.js" as Find

Item {
    width: 100
    height: 100

    Component { id: updaterComponent; FakeUpdaterViewModel {} }
    Component { id: dialogComponent; UpdateDialog {} }

    TestCase {
        name: "UpdateDialog"
        when: windowShown

        property var updater
        property var dialog

        function init() {
            updater = createTemporaryObject(updaterComponent, null)
            dialog = createTemporaryObject(dialogComponent, null, { updater: updater })
        }

        function buttonNamed(name) {
            return Find.byName(dialog.contentItem, name)
        }

        function test_hiddenUntilACheckShowsIt() {
            verify(!dialog.visible)
            updater.present({ promptIsChecking: true, promptTitle: "Checking for Updates…" })
            tryVerify(() => dialog.visible)
            compare(Find.byObjectName(dialog.contentItem, "updateTitle").text, "Checking for Updates…")
            verify(buttonNamed("Cancel") !== null)
            buttonNamed("Cancel").Accessible.pressAction()
            compare(updater.dismissals, 1)
            tryVerify(() => !dialog.visible)
        }

        function test_newerReleaseShowsNotesAndDownload() {
            updater.present({ promptOffersUpdate: true, promptTitle: "A new version of Zarnova is available",
                              promptMessage: "Zarnova 1.1.0 (2) is now available. Download the package to install it.",
                              releaseNotes: "Packs open faster.", downloadURL: "https://zarnova.app/z.deb" })
            tryVerify(() => dialog.visible)
            compare(Find.byObjectName(dialog.contentItem, "releaseNotes").text, "Packs open faster.")
            verify(Find.byObjectName(dialog.contentItem, "releaseNotesArea").visible)
            verify(buttonNamed("Later") !== null)
            verify(buttonNamed("OK") === null)
            buttonNamed("Download").Accessible.pressAction()
            compare(updater.downloads, 1)
            tryVerify(() => !dialog.visible)
        }

        function test_refusalIsSaidPlainly_data() {
            return [
                { tag: "up to date", title: "You’re up to date", message: "Zarnova 1.0.0 (5) is the newest version available." },
                { tag: "bad signature", title: "Update check failed",
                  message: "The update feed’s signature does not verify, so the update it offers was refused." }
            ]
        }

        function test_refusalIsSaidPlainly(data) {
            updater.present({ promptTitle: data.title, promptMessage: data.message })
            tryVerify(() => dialog.visible)
            compare(Find.byObjectName(dialog.contentItem, "updateMessage").text, data.message)
            verify(buttonNamed("Download") === null)
            verify(!Find.byObjectName(dialog.contentItem, "releaseNotesArea").visible)
            buttonNamed("OK").Accessible.pressAction()
            compare(updater.dismissals, 1)
        }

        function test_closingTheWindowDismisses() {
            updater.present({ promptTitle: "You’re up to date" })
            tryVerify(() => dialog.visible)
            dialog.close()
            compare(updater.dismissals, 1)
        }
    }
}
