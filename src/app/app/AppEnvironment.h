#pragma once

#include <QObject>

#include <memory>

class AuthClient;
class AuthService;
class CartService;
class CatalogModels;
class CheckoutService;
class DeepLinkHandler;
class DownloadService;
class EntitlementQueries;
class LaunchAtLogin;
class LibraryService;
class LinuxWallpaperPlatform;
class LoginItems;
class NotificationCenter;
class Notifier;
class PurchaseCompletion;
class RequestAuthorizer;
class WallpaperController;
class PostgrestClient;
class PreviewURLProvider;
class QNetworkAccessManager;
class QQmlEngine;
class SessionStorage;
class StorageUsage;
class DataFolder;
class StoreService;
class SupabaseRepository;
class UpdateChecker;
class UpdaterViewModel;
class WebAPIClient;

// The one instance of every service, built once in dependency order and shared by every scene.
class AppEnvironment : public QObject
{
    Q_OBJECT
public:
    ~AppEnvironment() override;

    // Builds the whole service graph for this process; services post in-process notifications
    // on `notifications`, and the library resyncs on its requests there.
    static std::unique_ptr<AppEnvironment> live(NotificationCenter &notifications);

    // Publishes this environment and every service to QML, module "Zarnova.Services":
    // the one registration point through which every scene reaches them.
    void inject();
    // Lets views show catalog previews as "image://preview/<storage path>".
    void addImageProviders(QQmlEngine &engine);
    // The main window was shown: the catalog loads unless it already has.
    void mainWindowShown();

    QNetworkAccessManager &network() const { return *m_network; }
    AuthClient &authClient() const { return *m_authClient; }
    AuthService &auth() const { return *m_auth; }
    WebAPIClient &webAPI() const { return *m_webAPI; }
    StoreService &store() const { return *m_store; }
    PreviewURLProvider &previews() const { return *m_previews; }
    CartService &cart() const { return *m_cart; }
    LibraryService &library() const { return *m_library; }
    DownloadService &downloads() const { return *m_downloads; }
    CheckoutService &checkout() const { return *m_checkout; }
    WallpaperController &wallpaper() const { return *m_wallpaper; }
    DeepLinkHandler &deepLinks() const { return *m_deepLinks; }
    Notifier &notifier() const { return *m_notifier; }
    PurchaseCompletion &purchaseCompletion() const { return *m_purchaseCompletion; }
    LaunchAtLogin &launchAtLogin() const { return *m_launchAtLogin; }
    StorageUsage &storageUsage() const { return *m_storageUsage; }
    DataFolder &dataFolder() const { return *m_dataFolder; }
    UpdaterViewModel &updater() const { return *m_updater; }

private:
    AppEnvironment();

    // Declared in construction order, so that each outlives what was built from it.
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<SessionStorage> m_sessionStorage;
    std::unique_ptr<AuthClient> m_authClient;
    std::unique_ptr<PostgrestClient> m_postgrest;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<WebAPIClient> m_webAPI;
    std::unique_ptr<SupabaseRepository> m_repository;
    std::unique_ptr<PreviewURLProvider> m_previews;
    std::unique_ptr<StoreService> m_store;
    std::unique_ptr<CartService> m_cart;
    std::unique_ptr<EntitlementQueries> m_entitlements;
    std::unique_ptr<RequestAuthorizer> m_authorizer;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<LibraryService> m_library;
    std::unique_ptr<DownloadService> m_downloads;
    std::unique_ptr<CatalogModels> m_catalog;
    std::unique_ptr<CheckoutService> m_checkout;
    std::unique_ptr<LinuxWallpaperPlatform> m_wallpaperPlatform;
    std::unique_ptr<WallpaperController> m_wallpaper;
    std::unique_ptr<DeepLinkHandler> m_deepLinks;
    std::unique_ptr<PurchaseCompletion> m_purchaseCompletion;
    // The settings window's state over the login items and the downloads.
    std::unique_ptr<LoginItems> m_loginItems;
    std::unique_ptr<LaunchAtLogin> m_launchAtLogin;
    std::unique_ptr<StorageUsage> m_storageUsage;
    std::unique_ptr<DataFolder> m_dataFolder;
    std::unique_ptr<UpdateChecker> m_updateChecker;
    std::unique_ptr<UpdaterViewModel> m_updater;
};
