import QtQuick

// Stands in for LibraryService.
QtObject {
    property var ownedWallpaperIDs: []
    property var subscription: null
    function sync() {}
}
