import QtQuick
import QtTest
import Zarnova
import "fakes"

Item {
    width: 300
    height: 100

    Component { id: updaterComponent; FakeUpdaterViewModel {} }
    Component { id: buttonComponent; CheckForUpdatesButton {} }

    TestCase {
        name: "CheckForUpdatesButton"
        when: windowShown

        function test_enabledOnlyWhenConfiguredAndAbleToCheck_data() {
            return [
                { tag: "configured, can check", configured: true, canCheck: true, enabled: true },
                { tag: "configured, check running", configured: true, canCheck: false, enabled: false },
                { tag: "not configured", configured: false, canCheck: true, enabled: false },
                { tag: "neither", configured: false, canCheck: false, enabled: false }
            ]
        }

        function test_enabledOnlyWhenConfiguredAndAbleToCheck(data) {
            const updater = createTemporaryObject(updaterComponent, null,
                                                  { isConfigured: data.configured, canCheckForUpdates: data.canCheck })
            const button = createTemporaryObject(buttonComponent, parent, { updater: updater })
            compare(button.enabled, data.enabled)
            compare(button.Accessible.name, "Check for Updates…")
        }

        function test_followsTheCanCheckState() {
            const updater = createTemporaryObject(updaterComponent, null, { canCheckForUpdates: false })
            const button = createTemporaryObject(buttonComponent, parent, { updater: updater })
            verify(!button.enabled)
            updater.canCheckForUpdates = true
            verify(button.enabled)
        }

        function test_pressStartsACheck() {
            const updater = createTemporaryObject(updaterComponent, null)
            const button = createTemporaryObject(buttonComponent, parent, { updater: updater })
            mouseClick(button)
            compare(updater.checks, 1)
            // As assistive tools and the end-to-end tests press it.
            button.Accessible.pressAction()
            compare(updater.checks, 2)
        }

        function test_withoutAnUpdaterItIsDisabled() {
            const button = createTemporaryObject(buttonComponent, parent, { updater: null })
            verify(!button.enabled)
        }
    }
}
