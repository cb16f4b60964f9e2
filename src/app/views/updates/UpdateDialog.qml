import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Zarnova

// The dialog of an update check: "checking", "up to date", the newer release with its notes and
// its download, or why the check was refused. Its own window, so it shows whichever window
// started the check (the app menu or the settings' About tab).
Window {
    id: dialog

    property QtObject updater: Services.updater
    readonly property bool offersUpdate: updater !== null && updater.promptOffersUpdate

    title: "Software Update"
    width: 420
    height: content.implicitHeight
    minimumWidth: 360
    minimumHeight: content.implicitHeight
    color: Theme.windowBackground
    flags: Qt.Dialog
    // Not tied to the main window: a check from the settings window shows with the main window hidden.
    transientParent: null

    function present() {
        if (updater && updater.isPromptShown) {
            show()
            raise()
            requestActivate()
        } else {
            close()
        }
    }

    // Closed by the window manager: the prompt goes too. Closed because the prompt went: nothing more.
    onClosing: if (updater && updater.isPromptShown) updater.dismissPrompt()

    Connections {
        target: dialog.updater
        function onPromptChanged() { dialog.present() }
    }

    Column {
        id: content

        width: parent.width
        padding: 20
        spacing: 10

        Row {
            spacing: 10
            BusyIndicator {
                visible: dialog.updater !== null && dialog.updater.promptIsChecking
                running: visible
                width: 20
                height: 20
            }
            Text {
                textFormat: Text.PlainText
                objectName: "updateTitle"
                width: content.width - 70
                wrapMode: Text.Wrap
                text: dialog.updater ? dialog.updater.promptTitle : ""
                font.pixelSize: Theme.title3Size
                font.weight: Font.Bold
                color: Theme.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "updateMessage"
            width: content.width - 40
            visible: text.length > 0
            wrapMode: Text.Wrap
            text: dialog.updater ? dialog.updater.promptMessage : ""
            font.pixelSize: Theme.bodySize
            color: Theme.primary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ScrollView {
            objectName: "releaseNotesArea"
            width: content.width - 40
            height: Math.min(notes.implicitHeight, 220)
            visible: dialog.offersUpdate && notes.text.length > 0
            TextArea {
                id: notes
                objectName: "releaseNotes"
                readOnly: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: dialog.updater ? dialog.updater.releaseNotes : ""
                font.pixelSize: Theme.calloutSize
                color: Theme.primary
                Accessible.role: Accessible.StaticText
                Accessible.name: "Release notes"
                Accessible.description: text
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            spacing: 8
            ActionButton {
                visible: dialog.offersUpdate
                text: "Later"
                onClicked: dialog.updater.dismissPrompt()
            }
            ActionButton {
                visible: dialog.offersUpdate
                text: "Download"
                kind: ActionButton.Prominent
                onClicked: dialog.updater.openDownload()
            }
            ActionButton {
                visible: !dialog.offersUpdate
                text: dialog.updater && dialog.updater.promptIsChecking ? "Cancel" : "OK"
                kind: ActionButton.Prominent
                onClicked: dialog.updater.dismissPrompt()
            }
        }
    }
}
