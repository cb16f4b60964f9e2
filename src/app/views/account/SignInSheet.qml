import QtQuick
import QtQuick.Controls
import Zarnova

// Sign in or create an account: an e-mail address, then the code e-mailed to it. Closes once the
// session exists, or on "Cancel"/Escape (a request in flight still completes).
Sheet {
    id: sheet

    property bool presented: false
    property QtObject auth: Services.auth
    // The sheet's SignInForm; a fresh one for every showing, so it opens in the e-mail stage, empty.
    property QtObject form: null
    readonly property bool codeStage: form !== null && form.stage === 1

    signal dismissed()

    width: 380
    accessibleName: codeStage ? "Enter your code" : "Sign in or create your account"

    onPresentedChanged: {
        if (presented) {
            form = AccountActions.newSignInForm(auth)
            open()
        } else {
            close()
        }
    }
    onOpened: emailField.forceActiveFocus()
    onClosed: dismissed()

    Connections {
        target: sheet.form
        ignoreUnknownSignals: true
        function onSignedIn() { sheet.close() }
        function onStageChanged() { (sheet.codeStage ? codeField : emailField).forceActiveFocus() }
    }

    contentItem: Column {
        padding: 28
        spacing: 18

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: Theme.withAlpha(Theme.accent, 0.12)
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: Theme.symbol("envelope.badge")
                font.family: Theme.iconFont
                font.pixelSize: 28
                color: Theme.accent
            }
        }

        Text {
            textFormat: Text.PlainText
            width: 324
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: sheet.accessibleName
            font.pixelSize: Theme.title2Size
            font.weight: Font.Bold
            color: Theme.primary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        // Either stage in the same 172 points.
        Item {
            width: 324
            height: 172

            Column {
                objectName: "emailStage"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !sheet.codeStage
                spacing: 12

                Text {
                    textFormat: Text.PlainText
                    width: 324
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Enter your email. New here? We’ll create your account — no password needed."
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
                TextField {
                    id: emailField
                    objectName: "emailField"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 280
                    placeholderText: "name@example.com"
                    text: sheet.form ? sheet.form.email : ""
                    onTextEdited: if (sheet.form) sheet.form.email = text
                    onAccepted: if (sheet.form) sheet.form.sendCode()
                    Accessible.name: "Email"
                }
                ActionButton {
                    objectName: "sendCode"
                    anchors.horizontalCenter: parent.horizontalCenter
                    kind: ActionButton.Prominent
                    large: true
                    width: Math.max(140, implicitWidth)
                    accessibleName: "Email me a code"
                    text: sheet.form && sheet.form.busy ? "Please wait…" : "Email me a code"
                    enabled: sheet.form !== null && sheet.form.canSendCode
                    onClicked: sheet.form.sendCode()
                }
                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 2
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "By continuing you agree to our"
                        font.pixelSize: Theme.caption2Size
                        color: Theme.secondary
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 4
                        ActionButton {
                            kind: ActionButton.Plain
                            text: "License"
                            font.pixelSize: Theme.caption2Size
                            implicitHeight: 14
                            onClicked: Qt.openUrlExternally(AccountPresenter.sitePage("license"))
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: "and"
                            font.pixelSize: Theme.caption2Size
                            color: Theme.secondary
                        }
                        ActionButton {
                            kind: ActionButton.Plain
                            text: "Privacy Policy"
                            font.pixelSize: Theme.caption2Size
                            implicitHeight: 14
                            onClicked: Qt.openUrlExternally(AccountPresenter.sitePage("privacy"))
                        }
                    }
                }
            }

            Column {
                objectName: "codeStage"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: sheet.codeStage
                spacing: 12

                Text {
                    textFormat: Text.PlainText
                    width: 324
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "We emailed an " + (sheet.form ? sheet.form.codeLength : 8) + "-digit code to "
                          + (sheet.form ? sheet.form.email : "") + "."
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
                TextField {
                    id: codeField
                    objectName: "codeField"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 180
                    horizontalAlignment: TextInput.AlignHCenter
                    placeholderText: "00000000"
                    font.pixelSize: Theme.title3Size
                    font.weight: Font.DemiBold
                    text: sheet.form ? sheet.form.code : ""
                    onTextEdited: if (sheet.form) sheet.form.code = text
                    onAccepted: if (sheet.form) sheet.form.verify()
                    Accessible.name: "Code"
                }
                ActionButton {
                    objectName: "verify"
                    anchors.horizontalCenter: parent.horizontalCenter
                    kind: ActionButton.Prominent
                    large: true
                    width: Math.max(140, implicitWidth)
                    accessibleName: "Verify"
                    text: sheet.form && sheet.form.busy ? "Please wait…" : "Verify"
                    enabled: sheet.form !== null && sheet.form.canVerify
                    onClicked: sheet.form.verify()
                }
                ActionButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    kind: ActionButton.Plain
                    text: "Use a different email"
                    font.pixelSize: Theme.captionSize
                    onClicked: sheet.form.useDifferentEmail()
                }
            }
        }

        SymbolLabel {
            objectName: "error"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: sheet.form !== null && sheet.form.error.length > 0
            symbol: "exclamationmark.triangle.fill"
            text: sheet.form ? sheet.form.error : ""
            pixelSize: Theme.captionSize
            color: Theme.red
        }

        ActionButton {
            anchors.horizontalCenter: parent.horizontalCenter
            kind: ActionButton.Plain
            text: "Cancel"
            onClicked: sheet.close()
        }
    }
}
