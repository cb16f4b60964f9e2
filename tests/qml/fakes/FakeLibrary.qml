import QtQuick

// Stands in for LibraryService.
QtObject {
    property var ownedWallpaperIDs: []
    property var subscription: null
    property bool isSubscriber: false
    property var lastSyncedAt: null
    property string syncError: ""
    property bool needsReauth: false
    property int syncs: 0
    function startSync() { syncs += 1 }
}
