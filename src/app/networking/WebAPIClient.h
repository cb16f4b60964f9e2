#pragma once

#include "CartItem.h"
#include "Clock.h"
#include "HttpExchange.h"
#include "SubscriptionPlan.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

class AuthService;
class TransportError;

// Our client of the web site's small JSON API: checkout, membership and billing-portal pages,
// and signed preview addresses. Answers outside 2xx are thrown as APIError, transport failures
// as TransportError, unreadable answers as DecodingError. Main thread only.
class WebAPIClient : public QObject
{
    Q_OBJECT
public:
    // 15 s without progress and 120 s in all, as the web API's own limits.
    static constexpr HttpTimeouts defaultTimeouts{std::chrono::seconds(15), std::chrono::seconds(120)};
    // Each request's own time-out; the shorter of it and the idle limit applies.
    static constexpr std::chrono::seconds requestTimeout{60};
    // The longest answer kept: a page URL, or signed preview URLs of a batch, a few KiB each.
    static constexpr qint64 maxAnswerBytes = 1 << 20;
    static constexpr std::chrono::milliseconds retryDelay{500};

    // `clock` times the wait before a retry.
    WebAPIClient(AuthService &auth, QNetworkAccessManager &network, HttpTimeouts timeouts = defaultTimeouts,
                 Clock &clock = SystemClock::shared(), QObject *parent = nullptr);

    // A checkout page for `items`; without an e-mail the user must be signed in.
    QCoro::Task<QUrl> checkout(QList<CartItem> items, std::optional<QString> email);
    QCoro::Task<QUrl> subscribe(SubscriptionPlan plan);
    // The billing portal of the signed-in user.
    QCoro::Task<QUrl> billingPortal();
    // Signed addresses by storage path; paths the server left out, or whose address is no
    // valid URL, are absent.
    QCoro::Task<QHash<QString, QUrl>> previewURLs(QStringList paths);

    // Whether one more try may help after this transport failure.
    static bool isTransient(const TransportError &error);

private:
    enum class SignIn { optional, required };
    enum class Repeat { never, onceWhenTransient };

    QCoro::Task<QByteArray> post(QString path, QJsonObject json, SignIn signIn, Repeat repeat);
    QCoro::Task<QByteArray> send(QNetworkRequest request, QByteArray body, QString path);
    QCoro::Task<QUrl> postForURL(QString path, QJsonObject json, SignIn signIn);

    AuthService &m_auth;
    QNetworkAccessManager &m_network;
    HttpTimeouts m_timeouts;
    Clock &m_clock;
};
