import QtQuick

// The services' published state gathered into the one map StorePresenter reads; bindings on
// `catalog` follow every part of it.
QtObject {
    property QtObject store: Services.store
    property QtObject library: Services.library
    property QtObject cart: Services.cart
    property QtObject downloads: Services.downloads

    readonly property var catalog: ({
        settings: store ? store.settings : null,
        wallpapers: store ? store.wallpapers : [],
        packs: store ? store.packs : [],
        packMembers: store ? store.packMembers : ({}),
        subscriberOnlyWallpaperIDs: store ? store.subscriberOnlyWallpaperIDs : [],
        isLoading: store ? store.isLoading : false,
        loadError: store && store.loadError ? store.loadError : "",
        ownedWallpaperIDs: library ? library.ownedWallpaperIDs : [],
        subscription: library ? library.subscription : null,
        cartItems: cart ? cart.items : [],
        downloadProgress: downloads ? downloads.progress : ({})
    })
}
