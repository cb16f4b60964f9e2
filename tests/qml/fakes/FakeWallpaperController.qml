import QtQuick

// Stands in for WallpaperController.
QtObject {
    property string scope: "thisSpace"
    property bool isApplying: false
    property string lastOutcome: ""
    property var applied: []
    function downloadAndSet(id, slug) { applied = applied.concat([id]); isApplying = true }
}
