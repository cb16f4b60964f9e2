#include "AppEnvironment.h"

#include "AppConfig.h"
#include "AuthClient.h"
#include "AuthService.h"
#include "CartService.h"
#include "Clock.h"
#include "DownloadService.h"
#include "LinuxWallpaperPlatform.h"
#include "Log.h"
#include "RequestAuthorizer.h"
#include "SecretServiceSessionStorage.h"
#include "WallpaperController.h"
#include "WallpaperEngine.h"
#include "WebAPIClient.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QSettings>
#include <QQmlEngine>

namespace {

// Downloads ask the auth service for the session's headers.
class AuthServiceAuthorizer : public RequestAuthorizer
{
public:
    explicit AuthServiceAuthorizer(const AuthService &auth) : m_auth(auth) {}
    bool isSignedIn() const override { return m_auth.isSignedIn(); }
    void attachAuth(QNetworkRequest &request) const override { m_auth.attachAuth(request); }

private:
    const AuthService &m_auth;
};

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

std::unique_ptr<AppEnvironment> AppEnvironment::live()
{
    std::unique_ptr<AppEnvironment> env(new AppEnvironment());
    Clock &clock = SystemClock::shared();
    env->m_network = std::make_unique<QNetworkAccessManager>();

    // 1. The backend client, its session kept by the desktop's Secret Service when one answers.
    const BackendEndpoint endpoint{AppConfig::Supabase::url(), AppConfig::Supabase::anonKey(),
                                   AppConfig::Supabase::projectRef()};
    env->m_sessionStorage = SecretServiceSessionStorage::forDesktop(QString::fromLatin1(Log::subsystem),
                                                                     AppConfig::supportDirectory());
    qCInfo(Log::auth, "session storage: %s", qUtf8Printable(env->m_sessionStorage->description()));
    env->m_authClient = std::make_unique<AuthClient>(endpoint, *env->m_network, *env->m_sessionStorage, clock);
    env->m_authClient->startAutoRefresh();
    // 2. The auth service, which starts observing the client's auth state.
    env->m_auth = std::make_unique<AuthService>(*env->m_authClient, *env->m_network, clock);
    // 3–4. The store web API client with its own time-outs.
    env->m_webAPI = std::make_unique<WebAPIClient>(*env->m_auth, *env->m_network, WebAPIClient::defaultTimeouts, clock);

    env->m_cart = std::make_unique<CartService>();

    // 10. Originals of owned wallpapers, kept as data: a cache cleaner must not blank the desktop.
    env->m_authorizer = std::make_unique<AuthServiceAuthorizer>(*env->m_auth);
    env->m_downloads = std::make_unique<DownloadService>(*env->m_authorizer, *env->m_network,
                                                         AppConfig::wallpapersDirectory());
    // 12. The wallpaper controller with its own engine over the system's wallpaper store.
    env->m_wallpaperPlatform = LinuxWallpaperPlatform::forThisSession();
    auto engine = std::make_unique<WallpaperEngine>(WallpaperStore::defaultStore(), *env->m_wallpaperPlatform,
                                                    WallpaperEngine::defaultBackupDirectory());
    env->m_wallpaper = std::make_unique<WallpaperController>(*env->m_downloads, std::move(engine), &mainScreenSize,
                                                             AppConfig::userDefaults());
    return env;
}

void AppEnvironment::inject()
{
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AppEnvironment", this);
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AuthService", m_auth.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "CartService", m_cart.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "DownloadService", m_downloads.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "WallpaperController", m_wallpaper.get());
}
