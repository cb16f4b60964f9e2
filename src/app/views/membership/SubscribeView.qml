import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// The membership: two plans to choose from, or, for a member, the way to the billing portal.
Item {
    id: subscribeView

    readonly property string navigationTitle: "Monthly"

    property QtObject auth: Services.auth
    property QtObject library: Services.library
    property QtObject checkout: Services.checkout
    property QtObject store: Services.store
    property bool showSignIn: false
    // The plan whose request is in flight ("monthly", "yearly"), or "".
    property string working: ""

    readonly property bool signedIn: auth !== null && auth.isSignedIn === true
    readonly property var screen: CartPresenter.membership(store && store.settings ? store.settings : {},
                                                           library && library.subscription ? library.subscription : {},
                                                           working)
    readonly property alias subscriptionsAlert: alert

    function subscribe(plan) {
        if (!signedIn) {
            showSignIn = true
            return
        }
        if (!checkout)
            return
        working = plan
        checkout.startSubscribe(plan)
        // A request that did not start (or ended at once) leaves nothing in flight.
        if (checkout.isWorking !== true)
            working = ""
    }

    Connections {
        target: subscribeView.checkout
        ignoreUnknownSignals: true
        function onIsWorkingChanged() {
            if (subscribeView.checkout.isWorking !== true)
                subscribeView.working = ""
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 24

            Item { Layout.preferredHeight: 4 }

            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: Theme.symbol("crown.fill")
                font.family: Theme.iconFont
                font.pixelSize: 40
                color: "#f5c400"
                Accessible.ignored: true
            }
            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: "Zarnova Membership"
                font.pixelSize: Theme.largeTitleSize
                font.weight: Font.Bold
                color: Theme.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Unlimited downloads of the whole catalog while you’re a member — plus a fresh pack of 10–15 wallpapers every month that’s yours to keep forever."
                font.pixelSize: Theme.title3Size
                color: Theme.secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            MemberCard {
                objectName: "memberCard"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(420, scroll.availableWidth - 56)
                visible: subscribeView.screen.showsMemberCard
                planLine: subscribeView.screen.memberPlanLine
                onManageRequested: if (subscribeView.checkout) subscribeView.checkout.startManageSubscription()
            }

            RowLayout {
                objectName: "planCards"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(720, scroll.availableWidth - 56)
                Layout.maximumWidth: Layout.preferredWidth
                visible: !subscribeView.screen.showsMemberCard
                spacing: 14
                // By count, so the cards stay the same items while their state changes.
                Repeater {
                    model: subscribeView.screen.cards.length
                    PlanCard {
                        required property int index
                        // Equal shares of the row, whatever their text.
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        plan: subscribeView.screen.cards[index] ?? ({})
                        onChosen: subscribeView.subscribe(plan.plan)
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: "Billed securely by Stripe. Manage or cancel anytime."
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Item { Layout.preferredHeight: 4 }
        }
    }

    AlertDialog {
        id: alert
        objectName: "subscriptionsAlert"
        title: "Subscriptions"
        message: subscribeView.checkout && subscribeView.checkout.lastError ? subscribeView.checkout.lastError : ""
        visible: message.length > 0
        onDismissed: if (subscribeView.checkout) subscribeView.checkout.clearLastError()
    }

    SignInSheet {
        presented: subscribeView.showSignIn
        onDismissed: subscribeView.showSignIn = false
    }
}
