import QtQuick

// Stands in for CheckoutService: records what it was asked; a request runs until the test sets
// `isWorking` back to false.
QtObject {
    property var checkouts: []
    property var subscriptions: []
    property int portals: 0
    property bool isWorking: false
    property string lastError: ""
    function startCheckout(items, email) { checkouts = checkouts.concat([{ items: items, email: email }]); isWorking = true }
    function clearLastError() { lastError = "" }
    function startSubscribe(plan) { subscriptions = subscriptions.concat([plan]); isWorking = true }
    function startManageSubscription() { portals += 1 }
}
