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

    // Every symbol a view asks for, by what it means, mapped to its Material Icons glyph.
    readonly property var symbols: ({
        "account": "\ue853",             // account_circle
        "addAccount": "\ue7fe",          // person_add
        "addToCart": "\ue854",           // add_shopping_cart
        "calendar": "\uebcc",            // calendar_month
        "cart": "\ue8cc",                // shopping_cart
        "check": "\ue5ca",               // check
        "close": "\ue5c9",               // cancel
        "collection": "\ue3b6",          // collections
        "deal": "\uf05b",                // sell
        "delete": "\ue872",              // delete
        "denseGrid": "\ue3ec",           // grid_on
        "discover": "\ue65f",            // auto_awesome
        "done": "\ue86c",                // check_circle
        "expand": "\uf1ce",              // open_in_full
        "featured": "\ue8d0",            // stars
        "folder": "\ue2c7",              // folder
        "forward": "\ue5c8",             // arrow_forward
        "grid": "\ue9b0",                // grid_view
        "info": "\ue88e",                // info
        "library": "\ue413",             // photo_library
        "locked": "\ue897",              // lock
        "lucky": "\ueb40",               // casino
        "mailSent": "\uf18a",            // mark_email_unread
        "membership": "\ue7af",          // workspace_premium
        "noPacks": "\ue53c",             // layers_clear
        "offline": "\ue648",             // wifi_off
        "pack": "\ue53b",                // layers
        "payment": "\ue870",             // credit_card
        "person": "\ue7fd",              // person
        "picture": "\ue410",             // photo
        "quit": "\ue8ac",                // power_settings_new
        "search": "\ue8b6",              // search
        "settings": "\ue8b8",            // settings
        "signOut": "\ue9ba",             // logout
        "size": "\ue41c",                // straighten
        "square": "\ue3c6",              // crop_square
        "stacked": "\ue3e0",             // filter_none
        "star": "\ue838",                // star
        "storage": "\ue1db",             // storage
        "sync": "\ue627",                // sync
        "undo": "\ue166",                // undo
        "unlimited": "\ueb3d",           // all_inclusive
        "verified": "\uef76",            // verified
        "wallpaper": "\ue1bc",           // wallpaper
        "warning": "\ue002",             // warning
        "window": "\ue069"               // web_asset
    })

    function withAlpha(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    // An unknown name is a fault of the view: it warns (the self-test fails on it) and shows "picture".
    function symbol(name) {
        if (name.length === 0)
            return ""
        if (symbols[name] === undefined) {
            console.warn("Theme: no glyph for symbol \"" + name + "\"")
            return symbols["picture"]
        }
        return symbols[name]
    }
}
