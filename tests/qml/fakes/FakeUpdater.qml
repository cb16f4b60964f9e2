import QtQuick

// Stands in for the updater: counts the checks asked for.
QtObject {
    property bool isConfigured: false
    property bool canCheckForUpdates: false
    property bool automaticallyChecksForUpdates: false
    property var lastUpdateCheckDate: null
    property int checks: 0
    function checkForUpdates() { checks += 1 }
}
