import QtQuick

// Stands in for LaunchAtLogin: while `refuses` is set, a change goes back at once.
QtObject {
    id: launch
    property bool enabled: false
    property bool refuses: false
    property var requests: []
    property bool stored: false
    onEnabledChanged: {
        if (enabled === stored)
            return
        requests = requests.concat([enabled])
        if (refuses)
            enabled = stored
        else
            stored = enabled
    }
}
