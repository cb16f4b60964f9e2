import QtQuick
import QtQuick.Controls
import Zarnova

// The account menu in the toolbar: the avatar opens "Sign In…", or the address with "Sign Out".
ToolButton {
    id: account

    property QtObject auth: Services.auth
    readonly property string email: auth && auth.email ? auth.email : ""
    readonly property string helpText: email.length > 0 ? email : "Account"

    signal signInRequested()

    hoverEnabled: true
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: email.length > 0 ? "Account, " + email : "Account"
    Accessible.onPressAction: clicked()
    onClicked: menu.open()

    contentItem: AccountAvatar {
        email: account.email
    }

    // Its own tooltip: the shared one would take an address with tags for rich text.
    ToolTip {
        id: tip
        visible: account.hovered
        delay: 600
        text: account.helpText
        contentItem: Text {
            textFormat: Text.PlainText
            text: tip.text
            font: tip.font
            color: tip.palette.toolTipText
        }
    }

    Menu {
        id: menu
        y: account.height

        MenuItem {
            visible: account.email.length > 0
            height: visible ? implicitHeight : 0
            enabled: false
            text: account.email
        }
        MenuItem {
            objectName: "signOut"
            visible: account.email.length > 0
            height: visible ? implicitHeight : 0
            text: "Sign Out"
            icon.name: ""
            Accessible.name: text
            Accessible.onPressAction: {
                menu.close()
                triggered()
            }
            onTriggered: AccountActions.signOut(account.auth)
            contentItem: SymbolLabel {
                symbol: "rectangle.portrait.and.arrow.right"
                text: "Sign Out"
                color: Theme.red
            }
        }
        MenuItem {
            objectName: "signIn"
            visible: account.email.length === 0
            height: visible ? implicitHeight : 0
            text: "Sign In…"
            Accessible.name: text
            Accessible.onPressAction: {
                menu.close()
                triggered()
            }
            onTriggered: account.signInRequested()
            contentItem: SymbolLabel {
                symbol: "person.crop.circle.badge.plus"
                text: "Sign In…"
            }
        }
    }
}
