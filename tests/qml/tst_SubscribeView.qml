import QtQuick
import QtTest
import Zarnova
import "fakes"
import "helpers/Find.js" as Find

Item {
    width: 1000
    height: 900

    Component { id: storeComponent; FakeStore {} }
    Component { id: libraryComponent; FakeLibrary {} }
    Component { id: authComponent; FakeAuth {} }
    Component { id: checkoutComponent; FakeCheckout {} }
    Component { id: viewComponent; SubscribeView { anchors.fill: parent } }

    TestCase {
        name: "SubscribeView"
        when: windowShown

        property var store
        property var library
        property var auth
        property var checkout

        function make(signedIn, subscription) {
            store = createTemporaryObject(storeComponent, null)
            library = createTemporaryObject(libraryComponent, null, { subscription: subscription })
            auth = createTemporaryObject(authComponent, null, { isSignedIn: signedIn })
            checkout = createTemporaryObject(checkoutComponent, null)
            return createTemporaryObject(viewComponent, parent, { store: store, library: library, auth: auth,
                                                                  checkout: checkout })
        }

        function chooseButton(view, title) {
            return Find.byName(view, title)
        }

        function test_fallbackPrices() {
            const view = make(true, null)
            verify(Find.byName(view, "Zarnova Membership"))
            verify(Find.byName(view, "$9.99 per month"))
            verify(Find.byName(view, "$99.99 per year"))
            verify(Find.byName(view, "5 credits / month to own any plate forever"))
            verify(Find.byName(view, "Billed securely by Stripe. Manage or cancel anytime."))
        }

        function test_pricesFromTheSettings() {
            const view = make(true, null)
            store.settings = { default_wallpaper_price_cents: 299, default_pack_price_cents: 999,
                               subscription_monthly_cents: 1000 }
            verify(Find.byName(view, "$10 per month"))
        }

        function test_signedOutChooseOpensSignIn() {
            const view = make(false, null)
            chooseButton(view, "Choose Monthly").clicked()
            verify(view.showSignIn)
            compare(checkout.subscriptions.length, 0)
        }

        function test_yearlyInFlightDisablesBoth() {
            const view = make(true, null)
            const monthly = chooseButton(view, "Choose Monthly")
            const yearly = chooseButton(view, "Choose Yearly")
            yearly.clicked()
            compare(checkout.subscriptions, ["yearly"])
            verify(!monthly.enabled)
            verify(!yearly.enabled)
            verify(Find.byObjectName(yearly, "planSpinner").visible)
            verify(!Find.byObjectName(monthly, "planSpinner").visible)
            checkout.isWorking = false
            verify(monthly.enabled)
            verify(yearly.enabled)
            verify(!Find.byObjectName(yearly, "planSpinner").visible)
        }

        function test_memberCard_data() {
            return [
                { tag: "with plan", subscription: { status: "active", plan: "yearly" }, member: true,
                  line: "Yearly plan · active" },
                { tag: "without plan", subscription: { status: "trialing" }, member: true, line: "" },
                { tag: "cancelled", subscription: { status: "canceled", plan: "monthly" }, member: false, line: "" }
            ]
        }

        function test_memberCard(data) {
            const view = make(true, data.subscription)
            compare(Find.byObjectName(view, "memberCard").visible, data.member)
            compare(Find.byObjectName(view, "planCards").visible, !data.member)
            const line = Find.byObjectName(view, "memberPlanLine")
            compare(line.visible, data.line.length > 0)
            compare(line.text, data.line)
            if (data.member) {
                Find.byName(view, "Manage Subscription…").clicked()
                compare(checkout.portals, 1)
            }
        }

        function test_subscriptionsAlert() {
            const view = make(true, null)
            const alert = view.subscriptionsAlert
            verify(!alert.visible)
            checkout.lastError = "The store could not start the subscription."
            verify(alert.visible)
            compare(alert.title, "Subscriptions")
            alert.close()
            compare(checkout.lastError, "")
        }
    }
}
