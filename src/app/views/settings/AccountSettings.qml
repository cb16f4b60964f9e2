import QtQuick
import Zarnova

// The account and its membership: who is signed in, "Manage Subscription…" for members, signing
// in or out; and why nothing is kept on this computer, when that is so.
Column {
    id: account

    property QtObject auth
    property QtObject library
    property QtObject checkout
    property QtObject dataFolder
    property bool showSignIn: false

    readonly property string email: auth && auth.email ? auth.email : ""
    readonly property bool signedIn: email.length > 0
    readonly property bool member: library !== null && library.isSubscriber === true

    padding: 20
    spacing: 16

    FormSection {
        width: account.width - 2 * account.padding

        Row {
            visible: account.signedIn
            spacing: 12

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 38
                height: 38
                radius: 19
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.lighter(Theme.accent, 1.25) }
                    GradientStop { position: 1; color: Theme.accent }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "initials"
                    anchors.centerIn: parent
                    text: SettingsPresenter.initials(account.email)
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: "white"
                    Accessible.ignored: true
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    text: account.email
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.Medium
                    color: Theme.primary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                SymbolLabel {
                    symbol: account.member ? "star.fill" : "person"
                    text: account.member ? "Subscriber" : "Free account"
                    color: account.member ? Theme.accent : Theme.secondary
                    pixelSize: Theme.captionSize
                }
            }
        }

        Row {
            visible: !account.signedIn
            spacing: 12
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: Theme.symbol("person.crop.circle")
                font.family: Theme.iconFont
                font.pixelSize: 34
                color: Theme.secondary
                Accessible.ignored: true
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "You're not signed in."
                font.pixelSize: Theme.bodySize
                color: Theme.secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    FormSection {
        width: account.width - 2 * account.padding

        ActionButton {
            visible: !account.signedIn
            text: "Sign In…"
            symbol: "person.crop.circle.badge.plus"
            onClicked: account.showSignIn = true
        }
        ActionButton {
            visible: account.signedIn && account.member
            text: "Manage Subscription…"
            symbol: "creditcard"
            onClicked: AccountActions.manageSubscription(account.checkout)
        }
        ActionButton {
            visible: account.signedIn
            text: "Sign Out"
            symbol: "rectangle.portrait.and.arrow.right"
            kind: ActionButton.Plain
            tint: Theme.red
            onClicked: AccountActions.signOut(account.auth)
        }
        // Here too: the main window, which shows it as an alert, may be closed.
        Text {
            objectName: "signOutNotice"
            textFormat: Text.PlainText
            visible: text.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: account.auth && account.auth.signOutError ? account.auth.signOutError : ""
            font.pixelSize: Theme.calloutSize
            color: Theme.red
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    FormSection {
        width: account.width - 2 * account.padding
        visible: notice.text.length > 0

        Text {
            id: notice
            objectName: "dataFolderNotice"
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: account.dataFolder && account.dataFolder.notice ? account.dataFolder.notice : ""
            font.pixelSize: Theme.calloutSize
            color: Theme.red
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    SignInSheet {
        auth: account.auth
        presented: account.showSignIn
        onDismissed: account.showSignIn = false
    }
}
