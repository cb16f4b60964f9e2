#pragma once

#include "AuthClient.h"
#include "FakeClock.h"
#include "FileSessionStorage.h"
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QCoroTask>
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

// Runs `task` to its end on a nested event loop and gives its result or rethrows its failure
// (QCoro 0.8's waitFor never returns when the task throws).
template <typename T>
T await(QCoro::Task<T> &&task)
{
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    run();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// The failure `task` threw, if it was an E.
template <typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T> &&task)
{
    try {
        await(std::move(task));
    } catch (const E &error) {
        return error;
    }
    return std::nullopt;
}
