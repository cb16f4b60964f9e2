#pragma once

#include <QObject>

#include <memory>

class AuthClient;
class AuthService;
class CartService;
class DownloadService;
class LinuxWallpaperPlatform;
class RequestAuthorizer;
class WallpaperController;
class QNetworkAccessManager;
class SessionStorage;
class WebAPIClient;

// The one instance of every service, built once in dependency order and shared by every scene.
class AppEnvironment : public QObject
{
    Q_OBJECT
public:
    ~AppEnvironment() override;

    // Builds the whole service graph for this process.
    static std::unique_ptr<AppEnvironment> live();

    // Publishes this environment and every service to QML, module "Zarnova.Services":
    // the one registration point through which every scene reaches them.
    void inject();

    QNetworkAccessManager &network() const { return *m_network; }
    AuthClient &authClient() const { return *m_authClient; }
    AuthService &auth() const { return *m_auth; }
    WebAPIClient &webAPI() const { return *m_webAPI; }
    CartService &cart() const { return *m_cart; }
    DownloadService &downloads() const { return *m_downloads; }
    WallpaperController &wallpaper() const { return *m_wallpaper; }

private:
    AppEnvironment();

    // Declared in construction order, so that each outlives what was built from it.
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<SessionStorage> m_sessionStorage;
    std::unique_ptr<AuthClient> m_authClient;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<WebAPIClient> m_webAPI;
    std::unique_ptr<CartService> m_cart;
    std::unique_ptr<RequestAuthorizer> m_authorizer;
    std::unique_ptr<DownloadService> m_downloads;
    std::unique_ptr<LinuxWallpaperPlatform> m_wallpaperPlatform;
    std::unique_ptr<WallpaperController> m_wallpaper;
};
