import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// The main window's content: the sidebar, the selected screen under a toolbar with the account
// menu, the sign-in sheet and the alerts that surface background errors.
Item {
    id: root

    property string selection: "discover"
    property bool showSignIn: false

    property QtObject store: Services.store
    property QtObject cart: Services.cart
    property QtObject auth: Services.auth
    property QtObject library: Services.library
    property QtObject checkout: Services.checkout
    property QtObject deepLinks: Services.deepLinks

    // The launch work: the catalog and the library, side by side.
    Component.onCompleted: {
        if (store)
            store.requestLoadIfNeeded()
        if (library)
            library.startSync()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            Layout.fillHeight: true
            Layout.preferredWidth: 220
            Layout.minimumWidth: 200
            selection: root.selection
            onSelectionChanged: root.selection = selection
            cartCount: root.cart ? root.cart.items.length : 0
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.separator
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Rectangle {
                objectName: "toolbar"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                color: Theme.barMaterial

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 12
                    spacing: 12

                    Text {
                        textFormat: Text.PlainText
                        text: screen.item && screen.item.navigationTitle !== undefined
                              ? screen.item.navigationTitle : ""
                        font.pixelSize: Theme.headlineSize
                        font.weight: Font.Bold
                        color: Theme.primary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Item { Layout.fillWidth: true }
                    Loader {
                        sourceComponent: screen.item && screen.item.toolbarContent ? screen.item.toolbarContent : null
                    }
                    AccountToolbar {
                        auth: root.auth
                        onSignInRequested: root.showSignIn = true
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.separator
                }
            }

            // Each choice in the sidebar creates its screen anew, so search and size start afresh.
            Loader {
                id: screen
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: root.selection === "allWallpapers" ? allWallpapersScreen
                               : root.selection === "packs" ? packsScreen
                               : root.selection === "deals" ? dealsScreen
                               : root.selection === "library" ? libraryScreen
                               : root.selection === "cart" ? cartScreen
                               : root.selection === "subscribe" ? subscribeScreen
                               : discoverScreen
            }
        }
    }

    Component { id: discoverScreen; DiscoverView {} }
    Component { id: allWallpapersScreen; BrowseGridView { filter: "allWallpapers" } }
    Component { id: packsScreen; BrowseGridView { filter: "packs" } }
    Component { id: dealsScreen; BrowseGridView { filter: "deals" } }
    Component { id: libraryScreen; LibraryView {} }
    Component { id: cartScreen; CartView {} }
    Component { id: subscribeScreen; SubscribeView {} }

    SignInSheet {
        presented: root.showSignIn
        onDismissed: root.showSignIn = false
    }

    AlertDialog {
        objectName: "checkoutAlert"
        title: "Checkout"
        message: root.checkout && root.checkout.lastError ? root.checkout.lastError : ""
        // The membership screen shows its own "Subscriptions" alert for the same error.
        visible: message.length > 0 && root.selection !== "subscribe"
        onDismissed: if (root.checkout) root.checkout.clearLastError()
    }

    AlertDialog {
        objectName: "purchasesAlert"
        title: "Your Purchases"
        message: root.auth && root.auth.claimError ? root.auth.claimError : ""
        actionTitle: "Try Again"
        visible: message.length > 0
        onDismissed: if (root.auth) root.auth.clearClaimError()
        onActionChosen: AccountActions.retryClaim(root.auth)
    }

    AlertDialog {
        objectName: "signOutAlert"
        title: "Sign Out"
        message: root.auth && root.auth.signOutError ? root.auth.signOutError : ""
        visible: message.length > 0
        onDismissed: if (root.auth) root.auth.clearSignOutError()
    }

    AlertDialog {
        objectName: "accountSwitchAlert"
        title: "Switch Account?"
        message: root.auth && root.auth.accountSwitchQuestion ? root.auth.accountSwitchQuestion : ""
        actionTitle: "Switch"
        visible: message.length > 0
        onActionChosen: if (root.auth) root.auth.confirmAccountSwitch()
        onDismissed: if (root.auth) root.auth.declineAccountSwitch()
    }

    AlertDialog {
        objectName: "signInLinkAlert"
        title: "Sign-In Link"
        message: root.deepLinks && root.deepLinks.lastError ? root.deepLinks.lastError : ""
        actionTitle: "Sign In…"
        visible: message.length > 0
        onDismissed: if (root.deepLinks) root.deepLinks.clearLastError()
        onActionChosen: root.showSignIn = true
    }
}
