import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// The cart: its lines, the progress toward each deal, the price summary and the checkout button.
Item {
    id: cartView

    readonly property string navigationTitle: "Cart"

    property QtObject cart: Services.cart
    property QtObject auth: Services.auth
    property QtObject checkout: Services.checkout
    property bool showSignIn: false

    readonly property bool signedIn: auth !== null && auth.isSignedIn === true
    readonly property bool working: checkout !== null && checkout.isWorking === true
    readonly property var items: cart ? cart.items : []
    readonly property var screen: CartPresenter.cart(items, signedIn, working)

    // The rows as a model that changes line by line, so removals and moves animate.
    ListModel { id: rowModel }
    onScreenChanged: syncRows()
    Component.onCompleted: syncRows()
    function syncRows() {
        const rows = screen.rows
        const key = r => r.kind + "/" + r.id
        const wanted = rows.map(key)
        for (let i = rowModel.count - 1; i >= 0; --i) {
            if (wanted.indexOf(rowModel.get(i).key) < 0)
                rowModel.remove(i)
        }
        for (let i = 0; i < rows.length; ++i) {
            const entry = { key: key(rows[i]), row: rows[i] }
            if (i < rowModel.count && rowModel.get(i).key === entry.key)
                rowModel.set(i, entry)
            else
                rowModel.insert(i, entry)
        }
    }

    function startCheckout() {
        if (!signedIn) {
            showSignIn = true
            return
        }
        // A failure comes back as the checkout service's error, shown in the alert.
        if (checkout)
            checkout.startCheckout(items, auth.email ?? "")
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: cartView.visible && cartView.items.length > 0 && !cartView.working
        onActivated: cartView.startCheckout()
    }

    EmptyStateView {
        objectName: "cartEmpty"
        anchors.fill: parent
        visible: cartView.items.length === 0
        symbol: "cart"
        title: "Your cart is empty"
        message: "Find something you love in the store."
    }

    ColumnLayout {
        anchors.fill: parent
        visible: cartView.items.length > 0
        spacing: 0

        ListView {
            id: lines
            objectName: "cartLines"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: 8
            model: rowModel
            Accessible.role: Accessible.List
            Accessible.name: "Cart"
            ScrollBar.vertical: ScrollBar {}

            delegate: CartRow {
                required property var row
                width: ListView.view.width
                line: row
                onRemoveRequested: if (cartView.cart) cartView.cart.removeLine(row.line)
            }

            remove: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "opacity"; to: 0; duration: 250 }
                    SpringAnimation { property: "x"; to: -40; spring: 3; damping: 0.85 }
                }
            }
            displaced: Transition {
                SpringAnimation { property: "y"; spring: 3; damping: 0.85; epsilon: 0.5 }
            }
        }

        CartSummary {
            Layout.fillWidth: true
            Layout.margins: 16
            cart: cartView.screen
            working: cartView.working
            onCheckoutRequested: cartView.startCheckout()
        }
    }

    SignInSheet {
        presented: cartView.showSignIn
        onDismissed: cartView.showSignIn = false
    }
}
