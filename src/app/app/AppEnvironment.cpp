#include "AppEnvironment.h"

#include "AppConfig.h"
#include "AuthClient.h"
#include "AuthService.h"
#include "CartService.h"
#include "Clock.h"
#include "Log.h"
#include "SecretServiceSessionStorage.h"
#include "WebAPIClient.h"

#include <QNetworkAccessManager>
#include <QQmlEngine>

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
    return env;
}

void AppEnvironment::inject()
{
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AppEnvironment", this);
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AuthService", m_auth.get());
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "CartService", m_cart.get());
}
