#pragma once

#include "AuthClient.h"
#include "AwaitTask.h"
#include "FakeClock.h"
#include "FileSessionStorage.h"
#include "StoreFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A local store, a session folder that outlives the clients made over it (a restart is a new
// client), and a fake clock that starts at the store's time and moves with it.
class AccountFixture
{
public:
    explicit AccountFixture(StoreOptions options = {})
        : store(std::move(options)), storage(sessionFolder.path())
    {
        qputenv("ZN_SITE_URL", store.url(QString()).toUtf8());
        qputenv("ZN_SUPABASE_URL", store.url(QString()).toUtf8());
        qputenv("ZN_SUPABASE_REF", "zarnovalocalstoredev");
    }

    BackendEndpoint endpoint() const
    {
        return {QUrl(store.url(QString())), store.publishableKey(), QStringLiteral("zarnovalocalstoredev")};
    }

    std::unique_ptr<AuthClient> newClient(AuthFlow flow = AuthFlow::pkce)
    {
        return std::make_unique<AuthClient>(endpoint(), network, storage, clock, AuthClientOptions{.flow = flow});
    }

    QJsonObject lastMail(const QString &email)
    {
        return store.send("GET", QStringLiteral("/__dev/outbox?email=") + email).array().last().toObject();
    }

    // Where the mailed sign-in link leads the browser: the app's link with the session or error.
    QUrl openLink(const QString &link)
    {
        return QUrl(QString::fromUtf8(store.send("GET", link).header("Location")));
    }

    // Moves the store's and the client's clocks together.
    void advance(qint64 seconds)
    {
        store.advanceClock(seconds);
        clock.advance(std::chrono::seconds(seconds));
    }

    int requestCount(const QString &path)
    {
        return store.send("GET", QStringLiteral("/__dev/requests")).object().value(path).toInt();
    }

    void addFault(const QJsonObject &fault)
    {
        QCOMPARE(store.send("POST", QStringLiteral("/__dev/faults"), QJsonDocument(fault).toJson()).status, 201);
    }

    StoreFixture store;
    QTemporaryDir sessionFolder;
    FileSessionStorage storage;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    QNetworkAccessManager network;
};
