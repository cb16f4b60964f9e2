import QtQuick

// Stands in for WallpaperController: a set runs until the test sets `isApplying` back to false.
QtObject {
    property string scope: "thisSpace"
    property bool isApplying: false
    property string lastOutcome: ""
    property bool canUndo: false
    property var applied: []
    property var luckyPools: []
    property int undos: 0
    function startDownloadAndSet(id, slug) { applied = applied.concat([id]); isApplying = true }
    function startSurpriseMe(pool) { luckyPools = luckyPools.concat([pool]); isApplying = true }
    function startSetPreviousWallpaper() { undos += 1 }
}
