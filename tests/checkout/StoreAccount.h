#pragma once

#include "AuthClient.h"
#include "AuthService.h"
#include "FakeClock.h"
#include "FileSessionStorage.h"
#include "StoreFixture.h"
#include "WebAPIClient.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

// The app's account half (auth client, auth service, web API client) pointed at a local store,
// as the composition root builds it, with a session file in a temporary folder.
class StoreAccount
{
public:
    explicit StoreAccount(StoreFixture &store, HttpTimeouts timeouts = WebAPIClient::defaultTimeouts)
        : m_store(store)
    {
        qputenv("ZN_SITE_URL", store.url(QString()).toUtf8());
        const BackendEndpoint endpoint{QUrl(store.url(QString())), store.publishableKey(), StoreOptions().projectRef};
        storage = std::make_unique<FileSessionStorage>(m_folder.path());
        client = std::make_unique<AuthClient>(endpoint, network, *storage, SystemClock::shared());
        auth = std::make_unique<AuthService>(*client, network, SystemClock::shared());
        web = std::make_unique<WebAPIClient>(*auth, network, timeouts, SystemClock::shared());
    }

    // Signs in through the mailed code, as the sign-in sheet does.
    void signIn(const QString &email)
    {
        QCoro::waitFor(auth->sendOTP(email));
        const QJsonArray mails = m_store.send("GET", QStringLiteral("/__dev/outbox?email=") + email).array();
        QCoro::waitFor(auth->verifyOTP(email, mails.last().toObject().value(QStringLiteral("code")).toString()));
    }

    // Opens the page's checkout session and pays it, as the web page's "Pay" button does.
    void pay(const QUrl &checkoutPage)
    {
        m_store.send("POST", checkoutPage.path() + QStringLiteral("/pay"));
    }

    // Requests the store has served for `path` so far.
    int requestCount(const QString &path)
    {
        return m_store.send("GET", QStringLiteral("/__dev/requests")).object().value(path).toInt();
    }

    void injectFault(const QJsonObject &fault)
    {
        m_store.send("POST", QStringLiteral("/__dev/faults"), QJsonDocument(fault).toJson(),
                     {{"Content-Type", "application/json"}});
    }

    QNetworkAccessManager network;
    std::unique_ptr<FileSessionStorage> storage;
    std::unique_ptr<AuthClient> client;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<WebAPIClient> web;

private:
    StoreFixture &m_store;
    QTemporaryDir m_folder;
};
