import QtQuick

// Stands in for the Updater: the test sets its state and shows a dialog with present(); it
// counts what it was asked.
QtObject {
    property bool isConfigured: true
    property bool canCheckForUpdates: true
    property bool automaticallyChecksForUpdates: true
    property var lastUpdateCheckDate: undefined
    property bool isPromptShown: false
    property bool promptIsChecking: false
    property bool promptOffersUpdate: false
    property string promptTitle
    property string promptMessage
    property string releaseNotes
    property url downloadURL
    property int checks: 0
    property int dismissals: 0
    property int downloads: 0

    signal promptChanged()

    function present(fields) {
        for (const key in fields)
            this[key] = fields[key]
        isPromptShown = true
        promptChanged()
    }
    function checkForUpdates() { checks += 1 }
    function dismissPrompt() {
        dismissals += 1
        isPromptShown = false
        promptChanged()
    }
    function openDownload() {
        downloads += 1
        dismissPrompt()
    }
}
