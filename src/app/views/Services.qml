pragma Singleton
import QtQuick
import Zarnova.Services

// The services the screens read, as published by the app's environment; a service this build does
// not provide yet is null, and the screens show their empty state for it.
QtObject {
    readonly property QtObject store: typeof StoreService !== "undefined" ? StoreService : null
    readonly property QtObject cart: typeof CartService !== "undefined" ? CartService : null
    readonly property QtObject library: typeof LibraryService !== "undefined" ? LibraryService : null
    readonly property QtObject auth: typeof AuthService !== "undefined" ? AuthService : null
    readonly property QtObject checkout: typeof CheckoutService !== "undefined" ? CheckoutService : null
    readonly property QtObject downloads: typeof DownloadService !== "undefined" ? DownloadService : null
    readonly property QtObject wallpaperController: typeof WallpaperController !== "undefined" ? WallpaperController : null
    readonly property QtObject deepLinks: typeof DeepLinkHandler !== "undefined" ? DeepLinkHandler : null
    readonly property QtObject launchAtLogin: typeof LaunchAtLogin !== "undefined" ? LaunchAtLogin : null
    readonly property QtObject storageUsage: typeof StorageUsage !== "undefined" ? StorageUsage : null
    readonly property QtObject dataFolder: typeof DataFolder !== "undefined" ? DataFolder : null
    readonly property QtObject updater: typeof Updater !== "undefined" ? Updater : null
}
