import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// One wallpaper: its preview and facts, and an action bar that sets it, sells it, or offers the
// membership that unlocks it. Buying, setting and subscribing ask for a signed-in user first.
Item {
    id: detail

    // The wallpaper in its JSON form.
    property var wallpaper: ({})
    property bool busy: false
    property bool showSignIn: false

    property alias state: catalogState
    property QtObject auth: Services.auth
    property QtObject checkout: Services.checkout
    property QtObject wallpaperController: Services.wallpaperController
    readonly property bool signedIn: auth !== null && auth.isSignedIn
    readonly property var model: StorePresenter.wallpaperDetail(wallpaper, catalogState.catalog, busy)
    readonly property string outcome: wallpaperController && wallpaperController.lastOutcome
                                      ? wallpaperController.lastOutcome : ""
    readonly property string description: wallpaper.description ?? ""

    signal closeRequested()

    implicitWidth: 820
    implicitHeight: 700

    CatalogState { id: catalogState }

    function setWallpaper() {
        if (!signedIn) {
            showSignIn = true
            return
        }
        busy = true
        wallpaperController.startDownloadAndSet(wallpaper.id, wallpaper.slug)
    }

    function buyNow() {
        if (!signedIn) {
            showSignIn = true
            return
        }
        checkout.startCheckout([model.cartLine], auth.email)
    }

    function addToCart() {
        catalogState.cart.addLine(model.cartLine)
    }

    function subscribe() {
        if (!signedIn) {
            showSignIn = true
            return
        }
        checkout.startSubscribe("monthly")
    }

    Connections {
        target: detail.wallpaperController
        ignoreUnknownSignals: true
        function onIsApplyingChanged() {
            if (!detail.wallpaperController.isApplying)
                detail.busy = false
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            Column {
                width: scroll.availableWidth

                DetailHero {
                    width: parent.width
                    path: detail.wallpaper.landscape_preview_path ?? ""
                    title: detail.wallpaper.title ?? ""
                    factSymbol: "arrow.up.left.and.arrow.down.right"
                    factText: detail.model.resolutionText ?? ""
                }

                Column {
                    width: parent.width
                    padding: 24
                    spacing: 14

                    Text {
                        textFormat: Text.PlainText
                        width: parent.width - 48
                        visible: detail.description.length > 0
                        text: detail.description
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.bodySize
                        color: Theme.secondary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Row {
                        spacing: 8
                        Chip {
                            objectName: "resolutionChip"
                            visible: (detail.model.resolutionText ?? "").length > 0
                            symbol: "ruler"
                            text: detail.model.resolutionText ?? ""
                        }
                        Chip {
                            symbol: "rectangle.on.rectangle.angled"
                            text: "Desktop & Lock Screen"
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        Rectangle {
            objectName: "actionBar"
            Layout.fillWidth: true
            Layout.preferredHeight: bar.implicitHeight + 32
            color: Theme.regularMaterial

            ColumnLayout {
                id: bar
                anchors.fill: parent
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                anchors.topMargin: 16
                anchors.bottomMargin: 16
                spacing: 12

                RowLayout {
                    objectName: "progressRow"
                    visible: detail.model.showsProgress ?? false
                    spacing: 10
                    ProgressBar {
                        Layout.fillWidth: true
                        from: 0
                        to: 1
                        value: detail.model.progress ?? 0
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: detail.model.progressText ?? ""
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                    }
                }

                // Owned or included: access, scope, outcome, and set.
                RowLayout {
                    objectName: "setRow"
                    visible: detail.model.actionBar === "owned" || detail.model.actionBar === "included"
                    spacing: 12
                    SymbolLabel {
                        objectName: "accessBadge"
                        symbol: detail.model.actionBar === "owned" ? "checkmark.seal.fill" : "crown.fill"
                        text: detail.model.actionBar === "owned" ? "Owned" : "Included"
                        color: detail.model.actionBar === "owned" ? Theme.green : Theme.accent
                        weight: Font.Medium
                        ToolTip.visible: detail.model.actionBar === "included" && includedHover.hovered
                        ToolTip.text: "Included with your subscription while it's active"
                        HoverHandler { id: includedHover }
                    }
                    ScopePicker {
                        controller: detail.wallpaperController
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        Layout.minimumWidth: 12
                        text: detail.outcome
                        elide: Text.ElideRight
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                        opacity: detail.outcome.length > 0 ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
                    }
                    ActionButton {
                        objectName: "ownItForever"
                        visible: detail.model.actionBar === "included"
                        large: true
                        symbol: "infinity"
                        text: "Own It Forever · " + StorePresenter.money(detail.model.price ? detail.model.price.cents : 0)
                        enabled: !detail.busy
                        ToolTip.visible: hovered
                        ToolTip.text: "Buy this wallpaper to keep it forever, even after your subscription ends"
                        onClicked: detail.buyNow()
                    }
                    ActionButton {
                        objectName: "setWallpaper"
                        Layout.minimumWidth: 110
                        kind: ActionButton.Prominent
                        large: true
                        symbol: "macwindow.on.rectangle"
                        text: detail.busy ? "Setting…" : "Set Wallpaper"
                        enabled: !detail.busy
                        onClicked: detail.setWallpaper()
                    }
                }

                // Members-only and not a member.
                RowLayout {
                    objectName: "lockedRow"
                    visible: detail.model.actionBar === "locked"
                    spacing: 12
                    SymbolLabel {
                        symbol: "crown.fill"
                        text: "Subscribers only this month"
                        color: Theme.secondary
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                    ActionButton {
                        objectName: "subscribeToUnlock"
                        Layout.minimumWidth: 130
                        kind: ActionButton.Prominent
                        large: true
                        symbol: "crown.fill"
                        text: "Subscribe to Unlock"
                        onClicked: detail.subscribe()
                    }
                }

                RowLayout {
                    objectName: "purchaseRow"
                    visible: detail.model.actionBar === "purchase"
                    spacing: 12
                    PriceTag {
                        price: detail.model.price ?? ({ cents: 0, defaultCents: 0, isOnSale: false })
                        pixelSize: Theme.title3Size
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                    ActionButton {
                        objectName: "addToCart"
                        large: true
                        symbol: detail.model.inCart ? "checkmark" : "cart.badge.plus"
                        text: detail.model.inCart ? "In Cart" : "Add to Cart"
                        enabled: !detail.model.inCart
                        onClicked: detail.addToCart()
                    }
                    ActionButton {
                        objectName: "buyNow"
                        Layout.minimumWidth: 76
                        kind: ActionButton.Prominent
                        large: true
                        text: "Buy Now"
                        onClicked: detail.buyNow()
                    }
                }
            }
        }
    }

    CloseButton {
        objectName: "close"
        anchors.top: parent.top
        anchors.right: parent.right
        onClicked: detail.closeRequested()
    }

    SignInSheet {
        presented: detail.showSignIn
        onDismissed: detail.showSignIn = false
    }
}
