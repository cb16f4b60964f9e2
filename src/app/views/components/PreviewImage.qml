import QtQuick
import QtQuick.Window
import Zarnova

// A catalog preview: shimmer while it loads, the picture once it arrives, the "photo" symbol after
// three failed tries 2 s apart. The pixel budget follows the screen's scale and the space given;
// a load waits until the preview is in a window and laid out, and its size is fixed when it
// starts, so the layout settling neither fetches nor decodes it again. Only a frame grown past
// that size asks once more.
Item {
    id: preview

    property string path
    property real cornerRadius: 0
    // Where the picture of `path` comes from; the preview image provider signs and caches it.
    property url source: path.length > 0 ? "image://preview/" + path : ""
    property real devicePixelRatio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 2
    property int retryInterval: 2000
    readonly property int maxRetries: 2

    property int attempt: 0
    property bool exhausted: false
    property string loadedPath: ""
    // One load per picture and attempt, however many changes announce it.
    property string startedKey: ""
    readonly property int pixelBudget: Math.round(devicePixelRatio * Math.max(64, width, height))
    // The size the current load asked for; 0 before the first.
    property int requestedPixels: 0
    readonly property bool placed: Window.window !== null && width > 0 && height > 0
    readonly property bool loaded: picture.status === Image.Ready
    readonly property alias retryTimer: retry
    readonly property alias image: picture

    Accessible.ignored: true

    // A new picture starts again with all three tries.
    onSourceChanged: {
        retry.stop()
        attempt = 0
        load()
    }
    onAttemptChanged: load()
    onPlacedChanged: settle.restart()
    onPixelBudgetChanged: settle.restart()
    Component.onCompleted: load()

    function load() {
        if (!placed)
            return
        const key = source + "#" + attempt
        if (key === startedKey)
            return
        startedKey = key
        if (loadedPath === path && loaded)
            return
        if (loadedPath !== path)
            exhausted = false
        loadedPath = path
        picture.source = ""
        requestedPixels = pixelBudget
        if (path.length > 0)
            picture.source = source
    }

    // The Image loads again by itself at the larger size.
    function grow() {
        if (requestedPixels > 0 && pixelBudget > requestedPixels)
            requestedPixels = pixelBudget
    }

    function failed() {
        if (attempt < maxRetries)
            retry.restart()
        else
            exhausted = true
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: preview.cornerRadius
        color: Theme.quaternary
        clip: true

        Image {
            id: picture
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            readonly property int pixels: preview.requestedPixels > 0 ? preview.requestedPixels : preview.pixelBudget
            sourceSize: Qt.size(pixels, pixels)
            asynchronous: true
            cache: false
            opacity: status === Image.Ready ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
            onStatusChanged: if (status === Image.Error) preview.failed()
        }

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: preview.exhausted && !preview.loaded
            text: Theme.symbol("photo")
            font.family: Theme.iconFont
            font.pixelSize: Theme.largeTitleSize
            color: Theme.tertiary
        }

        Shimmer {
            visible: !preview.exhausted && !preview.loaded
        }
    }

    // Acts once the changes of a layout pass are in; it goes away with the preview, which a
    // deferred call (Qt.callLater) would outlive.
    Timer {
        id: settle
        interval: 0
        onTriggered: {
            preview.load()
            preview.grow()
        }
    }

    Timer {
        id: retry
        interval: preview.retryInterval
        onTriggered: preview.attempt += 1
    }
}
