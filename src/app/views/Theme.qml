pragma Singleton
import QtQuick

// The one place where the screens' fonts, colours, materials and symbols are decided.
// Follows the desktop palette: when its window colour is dark, every colour here is too.
QtObject {
    id: theme

    readonly property SystemPalette desktopPalette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: desktopPalette.window.hslLightness < 0.5

    // Type scale, in logical pixels.
    readonly property int largeTitleSize: 26
    readonly property int titleSize: 22
    readonly property int title2Size: 17
    readonly property int title3Size: 15
    readonly property int headlineSize: 13
    readonly property int bodySize: 13
    readonly property int calloutSize: 12
    readonly property int subheadlineSize: 11
    readonly property int captionSize: 10
    readonly property int caption2Size: 10

    // Semantic colours: label levels are the primary colour at falling opacity.
    readonly property color primary: dark ? "#f2f1f7" : "#1d1b26"
    readonly property color secondary: withAlpha(primary, 0.55)
    readonly property color tertiary: withAlpha(primary, 0.3)
    readonly property color quaternary: withAlpha(primary, 0.12)
    readonly property color accent: dark ? "#8a73ff" : "#6b4eff"
    readonly property color pink: dark ? "#ff375f" : "#ff2d55"
    readonly property color green: dark ? "#32d74b" : "#28a745"
    readonly property color orange: dark ? "#ff9f0a" : "#ff9500"
    readonly property color red: dark ? "#ff453a" : "#e5332a"
    readonly property color windowBackground: dark ? "#1e1d24" : "#fbfbfd"
    readonly property color sidebarBackground: dark ? "#26252d" : "#f4f3f8"
    readonly property color separator: dark ? "#3a3842" : "#dedce6"
    // Older names the shell's scenes use.
    readonly property color secondaryText: secondary
    readonly property color panelBackground: windowBackground

    // Materials: translucent panels over whatever lies behind them, thickest first.
    readonly property color barMaterial: withAlpha(windowBackground, 0.92)
    readonly property color regularMaterial: withAlpha(windowBackground, 0.82)
    readonly property color thinMaterial: withAlpha(windowBackground, 0.62)
    // Only ever over pictures, where white text must stay legible.
    readonly property color ultraThinMaterial: Qt.rgba(0.1, 0.1, 0.12, 0.42)

    readonly property string iconFont: "Material Icons"

    // Every symbol name a view asks for, mapped to the Material Icons glyph that looks like it.
    readonly property var symbols: ({
        "arrow.forward": "\ue5c8",                      // arrow_forward
        "arrow.triangle.2.circlepath": "\ue627",        // sync
        "arrow.up.left.and.arrow.down.right": "\uf1ce", // open_in_full
        "arrow.uturn.backward": "\ue166",               // undo
        "calendar": "\uebcc",                           // calendar_month
        "cart": "\ue8cc",                               // shopping_cart
        "cart.badge.plus": "\ue854",                    // add_shopping_cart
        "checkmark": "\ue5ca",                          // check
        "checkmark.circle.fill": "\ue86c",              // check_circle
        "checkmark.seal.fill": "\uef76",                // verified
        "creditcard": "\ue870",                        // credit_card
        "crown": "\ue7af",                              // workspace_premium
        "crown.fill": "\ue7af",
        "dice": "\ueb40",                               // casino
        "envelope.badge": "\uf18a",                     // mark_email_unread
        "exclamationmark.triangle.fill": "\ue002",      // warning
        "folder": "\ue2c7",                             // folder
        "gearshape": "\ue8b8",                          // settings
        "infinity": "\ueb3d",                           // all_inclusive
        "info.circle": "\ue88e",                        // info
        "internaldrive": "\ue1db",                      // storage
        "lock.fill": "\ue897",                          // lock
        "macwindow": "\ue069",                          // web_asset
        "macwindow.on.rectangle": "\ue1bc",             // wallpaper
        "magnifyingglass": "\ue8b6",                    // search
        "menubar.dock.rectangle": "\ue30c",             // desktop_windows
        "person": "\ue7fd",                             // person
        "person.crop.circle": "\ue853",                 // account_circle
        "person.crop.circle.badge.plus": "\ue7fe",      // person_add
        "photo": "\ue410",                              // photo
        "photo.on.rectangle.angled": "\ue413",          // photo_library
        "power": "\ue8ac",                              // power_settings_new
        "rectangle.on.rectangle": "\ue3b6",             // collections
        "rectangle.on.rectangle.angled": "\ue3e0",      // filter_none
        "rectangle.portrait.and.arrow.right": "\ue9ba", // logout
        "ruler": "\ue41c",                              // straighten
        "sparkles": "\ue65f",                           // auto_awesome
        "square": "\ue3c6",                             // crop_square
        "square.grid.2x2": "\ue9b0",                    // grid_view
        "square.grid.3x3": "\ue3ec",                    // grid_on
        "square.stack": "\ue53b",                       // layers
        "square.stack.3d.up": "\ue53b",
        "square.stack.3d.up.slash": "\ue53c",           // layers_clear
        "star.circle.fill": "\ue8d0",                   // stars
        "star.fill": "\ue838",                          // star
        "tag": "\uf05b",                                // sell
        "trash": "\ue872",                              // delete
        "wifi.exclamationmark": "\ue648",               // wifi_off
        "xmark.circle.fill": "\ue5c9"                   // cancel
    })

    function withAlpha(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    // An unknown name is a fault of the view: it warns (the self-test fails on it) and shows "photo".
    function symbol(name) {
        if (name.length === 0)
            return ""
        if (symbols[name] === undefined) {
            console.warn("Theme: no glyph for symbol \"" + name + "\"")
            return symbols["photo"]
        }
        return symbols[name]
    }
}
