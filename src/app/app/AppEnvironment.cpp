#include "AppEnvironment.h"

#include "AppConfig.h"
#include "AppVersion.h"
#include "AuthClient.h"
#include "AuthService.h"
#include "AuthServiceAuthorizer.h"
#include "CartService.h"
#include "CatalogModels.h"
#include "CheckoutNavigationPolicy.h"
#include "CheckoutService.h"
#include "Clock.h"
#include "DataFolder.h"
#include "DeepLinkHandler.h"
#include "DesktopNotifier.h"
#include "DownloadService.h"
#include "LaunchAtLogin.h"
#include "LibraryService.h"
#include "LinuxWallpaperPlatform.h"
#include "PurchaseCompletion.h"
#include "Log.h"
#include "PostgrestClient.h"
#include "PreviewImageCache.h"
#include "PreviewImageProvider.h"
#include "PreviewURLProvider.h"
#include "RepositoryEntitlements.h"
#include "SecretServiceSessionStorage.h"
#include "StorageUsage.h"
#include "StoreService.h"
#include "SupabaseRepository.h"
#include "UpdateChecker.h"
#include "UpdaterViewModel.h"
#include "WallpaperController.h"
#include "WallpaperEngine.h"
#include "WebAPIClient.h"
#include "XdgAutostartLoginItems.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QScreen>
#include <QSettings>

namespace {

// The signing key the build was configured with (ZN_UPDATE_PUBLIC_KEY).
std::optional<QString> buildUpdateSigningKey()
{
#ifdef ZN_UPDATE_PUBLIC_KEY
    return QStringLiteral(ZN_UPDATE_PUBLIC_KEY);
#else
    return std::nullopt;
#endif
}

// This build's release: the application's version and build number, as start-up set them.
ReleaseVersion installedRelease()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(ZN_VERSION);
    bool ok = false;
    const int build = AppVersion::buildNumber().value_or(QString()).toInt(&ok);
    return ReleaseVersion{version, ok && build > 0 ? build : 1};
}

std::optional<QSizeF> mainScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return QSizeF(screen->size());
}

}

AppEnvironment::AppEnvironment() = default;

AppEnvironment::~AppEnvironment() = default;

std::unique_ptr<AppEnvironment> AppEnvironment::live(NotificationCenter &notifications)
{
    std::unique_ptr<AppEnvironment> env(new AppEnvironment());
    Clock &clock = SystemClock::shared();
    env->m_network = std::make_unique<QNetworkAccessManager>();
    // Before anything is kept there: a folder that cannot be made is said once, and the services
    // keep their state in memory.
    env->m_dataFolder = std::make_unique<DataFolder>(AppConfig::supportDirectory());

    // 1. The backend client, its session kept by the desktop's Secret Service when one answers.
    const BackendEndpoint endpoint{AppConfig::Supabase::url(), AppConfig::Supabase::anonKey(),
                                   AppConfig::Supabase::projectRef()};
    env->m_sessionStorage = SecretServiceSessionStorage::forDesktop(QString::fromLatin1(Log::subsystem),
                                                                     AppConfig::supportDirectory());
    qCInfo(Log::auth, "session storage: %s", qUtf8Printable(env->m_sessionStorage->description()));
    env->m_authClient = std::make_unique<AuthClient>(endpoint, *env->m_network, *env->m_sessionStorage, clock);
    env->m_authClient->startAutoRefresh();
    // Its data half sends the auth half's session.
    env->m_postgrest = std::make_unique<PostgrestClient>(*env->m_authClient, endpoint, *env->m_network);
    // 2. The auth service, which starts observing the client's auth state.
    env->m_auth = std::make_unique<AuthService>(*env->m_authClient, *env->m_network, clock);
    // 3–4. The store web API client with its own time-outs.
    env->m_webAPI = std::make_unique<WebAPIClient>(*env->m_auth, *env->m_network, WebAPIClient::defaultTimeouts, clock);
    // 5. The catalog queries.
    env->m_repository = std::make_unique<SupabaseRepository>(*env->m_postgrest);
    // 6. Preview URL signing through the web API.
    WebAPIClient &web = *env->m_webAPI;
    env->m_previews = std::make_unique<PreviewURLProvider>(
        [&web](QStringList paths) { return web.previewURLs(std::move(paths)); }, clock);
    // 7. The catalog, empty until the main window asks for it.
    env->m_store = std::make_unique<StoreService>(*env->m_repository, *env->m_previews, clock);

    env->m_cart = std::make_unique<CartService>();

    // 9. The library, synced on a timer and on resync requests; new items shown as notifications.
    env->m_entitlements = std::make_unique<RepositoryEntitlements>(*env->m_repository);
    env->m_authorizer = std::make_unique<AuthServiceAuthorizer>(*env->m_auth);
    env->m_notifier = std::make_unique<DesktopNotifier>(
        QDBusConnection::sessionBus(),
        DesktopNotifier::Identity{QString::fromLatin1(AppConfig::appName), QString::fromLatin1(Log::subsystem),
                                  QString::fromLatin1(Log::subsystem)});
    env->m_library = std::make_unique<LibraryService>(*env->m_entitlements, *env->m_authorizer, notifications,
                                                      *env->m_notifier, clock);
    // An owned wallpaper never goes into the cart.
    CartService &cart = *env->m_cart;
    LibraryService &library = *env->m_library;
    QObject::connect(&library, &LibraryService::ownedWallpaperIDsChanged, &cart, [cart = &cart, library = &library] {
        QSet<OwnedRef> owned;
        for (const QString &id : library->ownedWallpaperIDs())
            owned.insert(OwnedRef{PurchaseKind::wallpaper, id});
        cart->setOwned(owned);
    });
    // The launch sync may run before a slow keyring or a token refresh has given back the stored
    // session; it then finds no one signed in, so the session's arrival syncs once more.
    QObject::connect(env->m_auth.get(), &AuthService::storedSessionRead, &library,
                     [auth = env->m_auth.get(), library = &library] {
                         if (auth->isSignedIn())
                             library->startSync();
                     });

    // 10. Originals of owned wallpapers, kept as data: a cache cleaner must not blank the desktop.
    env->m_downloads = std::make_unique<DownloadService>(*env->m_authorizer, *env->m_network,
                                                         AppConfig::wallpapersDirectory());
    // The catalog as the store screens list it, following the services above.
    StoreService &store = *env->m_store;
    env->m_catalog = std::make_unique<CatalogModels>([&store](const Pack &pack) { return store.isSubscriberOnly(pack); });
    env->m_catalog->follow(store, library, cart, *env->m_downloads);
    // 11. Checkout, with the web API client.
    env->m_checkout = std::make_unique<CheckoutService>(*env->m_webAPI, notifications);
    // 12. The wallpaper controller with its own engine over the system's wallpaper store.
    env->m_wallpaperPlatform = LinuxWallpaperPlatform::forThisSession();
    auto engine = std::make_unique<WallpaperEngine>(WallpaperStore::defaultStore(), *env->m_wallpaperPlatform,
                                                    WallpaperEngine::defaultBackupDirectory());
    env->m_wallpaper = std::make_unique<WallpaperController>(*env->m_downloads, std::move(engine), &mainScreenSize,
                                                             AppConfig::userDefaults());
    // 13. Deep links, and what the main window runs after a confirmed purchase.
    const auto syncLibrary = [library = &library]() { return library->sync(); };
    env->m_deepLinks = std::make_unique<DeepLinkHandler>(*env->m_auth, *env->m_checkout, syncLibrary, notifications);
    env->m_purchaseCompletion = std::make_unique<PurchaseCompletion>(*env->m_auth, syncLibrary, clock);
    // The settings: launched at login into the tray, without the main window.
    env->m_loginItems = std::make_unique<XdgAutostartLoginItems>(
        XdgAutostartLoginItems::userAutostartDirectory(),
        XdgAutostartLoginItems::Entry{QGuiApplication::desktopFileName(), QString::fromLatin1(AppConfig::appName),
                                      QGuiApplication::desktopFileName(),
                                      {QCoreApplication::applicationFilePath(), QStringLiteral("--background")}});
    env->m_launchAtLogin = std::make_unique<LaunchAtLogin>(*env->m_loginItems, AppConfig::userDefaults());
    DownloadService &downloads = *env->m_downloads;
    env->m_storageUsage = std::make_unique<StorageUsage>([&downloads] { return downloads.cacheSizeBytes(); },
                                                         [&downloads] { downloads.purgeCache(); });

    // After the services, the updater: its checker, started only when the build carries a real key.
    UpdateChecker::Config updates{UpdateChecker::feedURL(AppConfig::siteURL()), buildUpdateSigningKey(), installedRelease()};
    env->m_updateChecker = std::make_unique<UpdateChecker>(*env->m_network, clock, AppConfig::userDefaults(), std::move(updates));
    env->m_updater = std::make_unique<UpdaterViewModel>(*env->m_updateChecker);
    return env;
}

void AppEnvironment::inject()
{
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AppEnvironment", this);
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AuthService", m_auth.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "StoreService", m_store.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "Catalog", m_catalog.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "CartService", m_cart.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "LibraryService", m_library.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "DownloadService", m_downloads.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "CheckoutService", m_checkout.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "WallpaperController", m_wallpaper.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "DeepLinkHandler", m_deepLinks.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "PurchaseCompletion", m_purchaseCompletion.get());
    qmlRegisterSingletonType<CheckoutNavigationPolicy>("Zarnova.Services", 1, 0, "CheckoutNavigationPolicy",
                                                       [](QQmlEngine *, QJSEngine *) { return new CheckoutNavigationPolicy; });
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "PreviewURLProvider", m_previews.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "LaunchAtLogin", m_launchAtLogin.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "StorageUsage", m_storageUsage.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "DataFolder", m_dataFolder.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "Updater", m_updater.get());
}

void AppEnvironment::addImageProviders(QQmlEngine &engine)
{
    engine.addImageProvider(QLatin1String(PreviewImageProvider::providerId),
                            new PreviewImageProvider(*m_previews, PreviewImageCache::shared()));
}

void AppEnvironment::mainWindowShown()
{
    m_store->requestLoadIfNeeded();
}
