import QtQuick

// Stands in for CheckoutService: records what it was asked.
QtObject {
    property var checkouts: []
    property var subscriptions: []
    property string lastError: ""
    function checkout(items, email) { checkouts = checkouts.concat([{ items: items, email: email }]) }
    function clearLastError() { lastError = "" }
    function subscribe(plan) { subscriptions = subscriptions.concat([plan]) }
}
