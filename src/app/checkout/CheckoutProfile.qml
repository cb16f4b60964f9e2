pragma Singleton
import QtWebEngine

// The one browser profile of every checkout sheet, kept on disk so the store's site keeps its
// own cookies and storage across sheets and launches (the engine's built-in default profile
// keeps nothing). Created with the first sheet.
WebEngineProfile {
    storageName: "Default"
    offTheRecord: false
    persistentCookiesPolicy: WebEngineProfile.AllowPersistentCookies
    httpCacheType: WebEngineProfile.DiskHttpCache
}
