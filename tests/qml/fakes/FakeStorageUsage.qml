import QtQuick

// Stands in for StorageUsage: a reading shows `onDisk`; removing empties it.
QtObject {
    property real onDisk: 0
    property real size: 0
    readonly property string sizeText: size === 0 ? "Zero KB" : (size / 1000000).toFixed(1) + " MB"
    readonly property bool canRemove: size !== 0
    property int refreshes: 0
    property int removals: 0
    function refresh() { refreshes += 1; size = onDisk }
    function removeDownloadedOriginals() { removals += 1; onDisk = 0; refresh() }
}
