import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// A store page (checkout, membership checkout or billing portal) in its own window. Reports
// once: finish(true) when the purchase is confirmed, finish(false) when the user closes it.
Window {
    id: sheet

    // { url, isPurchase } of the request to show; set once, when the sheet is made.
    property var request: null
    property bool isLoading: true
    property string loadFailure: ""
    property int attempt: 0
    property bool done: false

    signal finish(bool success)

    function end(success) {
        if (sheet.done)
            return
        sheet.done = true
        sheet.finish(success)
    }

    function tryAgain() {
        sheet.loadFailure = ""
        sheet.isLoading = true
        sheet.attempt += 1
    }

    title: request && request.isPurchase ? "Secure Checkout" : "Manage Subscription"
    width: 540
    height: 720
    minimumWidth: 540
    maximumWidth: 540
    minimumHeight: 720
    maximumHeight: 720
    flags: Qt.Dialog
    modality: Qt.WindowModal
    color: Theme.panelBackground

    onClosing: sheet.end(false)

    Shortcut {
        sequence: StandardKey.Cancel
        context: Qt.WindowShortcut
        onActivated: sheet.end(false)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: header.implicitHeight + 24
            color: Theme.sidebarBackground

            RowLayout {
                id: header
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8

                Icon {
                    symbol: "lock.fill"
                    font.pixelSize: 14
                    color: Theme.secondaryText
                    Accessible.ignored: true
                }
                Label {
                    textFormat: Text.PlainText
                    text: sheet.title
                    font.pixelSize: Theme.bodySize
                    font.bold: true
                    Accessible.role: Accessible.Heading
                }
                BusyIndicator {
                    objectName: "progress"
                    running: sheet.isLoading
                    visible: sheet.isLoading
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    Accessible.name: "Loading"
                }
                Item { Layout.fillWidth: true }
                Button {
                    text: "Done"
                    onClicked: sheet.end(false)
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // One web view per attempt: a new attempt discards the old view and its state.
            Repeater {
                // Only once shown: a sheet that is made but never shown starts no browser.
                model: sheet.visible ? [sheet.attempt] : []
                delegate: CheckoutWebView {
                    objectName: "checkoutWebView"
                    anchors.fill: parent
                    page: sheet.request ? sheet.request.url : ""
                    onLoadStarted: sheet.isLoading = true
                    onLoadSucceeded: sheet.isLoading = false
                    onLoadFailed: function(description) {
                        sheet.isLoading = false
                        sheet.loadFailure = "Check your connection and try again. (" + description + ")"
                    }
                    onSuccess: sheet.end(true)
                }
            }

            Rectangle {
                objectName: "failurePanel"
                anchors.fill: parent
                visible: sheet.loadFailure !== ""
                color: Theme.panelBackground

                ColumnLayout {
                    anchors.centerIn: parent
                    width: parent.width - 80
                    spacing: 10

                    Icon {
                        Layout.alignment: Qt.AlignHCenter
                        symbol: "wifi.exclamationmark"
                        font.pixelSize: 40
                        color: Theme.secondaryText
                        Accessible.ignored: true
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: "Couldn't load the page"
                        font.pixelSize: Theme.bodySize + 2
                        font.bold: true
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "failureMessage"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: sheet.loadFailure
                        color: Theme.secondaryText
                    }
                    Button {
                        objectName: "tryAgain"
                        Layout.alignment: Qt.AlignHCenter
                        text: "Try Again"
                        onClicked: sheet.tryAgain()
                        Accessible.name: text
                        Accessible.onPressAction: clicked()
                    }
                }
            }
        }
    }
}
