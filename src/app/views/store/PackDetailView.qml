import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zarnova

// One pack: its preview, facts and wallpapers (each opens its own sheet), and an action bar
// that sells it, or that offers to keep it forever to a member.
Item {
    id: detail

    // The pack in its JSON form.
    property var pack: ({})
    property bool showSignIn: false
    property var selectedMember: null

    property alias state: catalogState
    property QtObject auth: Services.auth
    property QtObject checkout: Services.checkout
    readonly property bool signedIn: auth !== null && auth.isSignedIn
    readonly property var model: StorePresenter.packDetail(pack, catalogState.catalog)
    readonly property string description: pack.description ?? ""
    readonly property real memberWidth: {
        const available = width - 48
        const columns = Math.max(1, Math.floor((available + 18) / (150 + 18)))
        return (available - (columns - 1) * 18) / columns
    }

    signal closeRequested()

    implicitWidth: 820
    implicitHeight: 700

    CatalogState { id: catalogState }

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

                Item {
                    width: parent.width
                    height: 400
                    DetailHero {
                        anchors.fill: parent
                        path: detail.pack.preview_path ?? ""
                        title: detail.pack.title ?? ""
                        factSymbol: "square.stack.3d.up"
                        factText: detail.model.countText ?? ""
                    }
                    Capsule {
                        objectName: "monthlyBadge"
                        visible: detail.pack.is_monthly ?? false
                        x: 16
                        y: 16
                        symbol: "calendar"
                        text: "Monthly Drop"
                        pixelSize: Theme.captionSize
                        horizontalPadding: 10
                        verticalPadding: 6
                    }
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
                    }
                    Row {
                        spacing: 8
                        Chip { symbol: "square.stack.3d.up"; text: detail.model.countText ?? "" }
                        Chip {
                            visible: detail.pack.is_monthly ?? false
                            symbol: "calendar"
                            text: "Monthly collection"
                        }
                    }
                }

                Column {
                    objectName: "membersSection"
                    visible: (detail.model.members ?? []).length > 0
                    width: parent.width
                    leftPadding: 24
                    rightPadding: 24
                    bottomPadding: 24
                    spacing: 12

                    Text {
                        textFormat: Text.PlainText
                        text: "In This Pack"
                        font.pixelSize: Theme.title3Size
                        font.weight: Font.Bold
                        color: Theme.primary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Flow {
                        width: parent.width - 48
                        spacing: 18
                        Repeater {
                            model: detail.model.members ?? []
                            delegate: AbstractButton {
                                id: member
                                required property var modelData
                                width: detail.memberWidth
                                hoverEnabled: true
                                Accessible.role: Accessible.Button
                                Accessible.name: modelData.title
                                Accessible.onPressAction: clicked()
                                onClicked: detail.selectedMember = modelData.item
                                contentItem: Column {
                                    spacing: 6
                                    HoverLift {
                                        width: member.width
                                        height: width / 1.6
                                        hovering: member.hovered
                                        PreviewImage {
                                            anchors.fill: parent
                                            path: member.modelData.path
                                            cornerRadius: 10
                                        }
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        width: member.width
                                        text: member.modelData.title
                                        elide: Text.ElideRight
                                        font.pixelSize: Theme.captionSize
                                        font.weight: Font.Medium
                                        color: Theme.primary
                                    }
                                }
                            }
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
            Layout.preferredHeight: 64
            color: Theme.regularMaterial

            RowLayout {
                objectName: "purchaseRow"
                anchors.fill: parent
                anchors.leftMargin: 24
                anchors.rightMargin: 24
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

            RowLayout {
                objectName: "includedRow"
                anchors.fill: parent
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                visible: detail.model.actionBar === "included"
                spacing: 12
                SymbolLabel {
                    symbol: "crown.fill"
                    text: "Included"
                    color: Theme.accent
                    weight: Font.Medium
                    ToolTip.visible: includedHover.hovered
                    ToolTip.text: "Included with your subscription — open any wallpaper above to set it"
                    HoverHandler { id: includedHover }
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                ActionButton {
                    objectName: "ownItForever"
                    large: true
                    symbol: "infinity"
                    text: "Own It Forever · " + StorePresenter.money(detail.model.price ? detail.model.price.cents : 0)
                    ToolTip.visible: hovered
                    ToolTip.text: "Buy this pack to keep every wallpaper forever, even after your subscription ends"
                    onClicked: detail.buyNow()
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

    Sheet {
        id: memberSheet
        accessibleName: detail.selectedMember ? detail.selectedMember.title : ""
        width: parent ? Math.min(820, parent.width - 40) : 820
        height: parent ? Math.min(700, parent.height - 40) : 700
        onClosed: detail.selectedMember = null
        contentItem: Loader {
            active: memberSheet.visible && detail.selectedMember !== null
            sourceComponent: WallpaperDetailView {
                wallpaper: detail.selectedMember
                onCloseRequested: memberSheet.close()
            }
        }
    }
    onSelectedMemberChanged: if (selectedMember) memberSheet.open()
}
