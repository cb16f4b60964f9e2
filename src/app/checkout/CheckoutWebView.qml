import QtQuick
import QtWebEngine
import Zarnova.Services

// One attempt at showing a store page, in the shared persistent profile, with the confirmation
// address caught before it shows.
// The sheet makes a new one for every attempt, so `finished` starts false each time.
WebEngineView {
    id: view

    // The page to load; set once, never re-pointed.
    property url page
    property bool finished: false

    signal loadStarted()
    signal loadSucceeded()
    signal loadFailed(string description)
    signal success()

    profile: CheckoutProfile
    url: page

    onNavigationRequested: function(request) {
        if (!CheckoutNavigationPolicy.isPurchaseConfirmation(request.url))
            return
        // The confirmation page itself never shows.
        request.reject()
        if (view.finished)
            return
        view.finished = true
        Qt.callLater(view.success)
    }

    // Changes go out after this callback returns, never from inside the engine's.
    onLoadingChanged: function(info) {
        switch (info.status) {
        case WebEngineView.LoadStartedStatus:
            Qt.callLater(view.loadStarted)
            break
        case WebEngineView.LoadSucceededStatus:
            Qt.callLater(view.loadSucceeded)
            break
        case WebEngineView.LoadFailedStatus:
            const description = info.errorString
            Qt.callLater(function() { view.loadFailed(description) })
            break
        default:
            // Stopped: a load the view cancelled (a refused navigation among them), not a failure.
            break
        }
    }
}
