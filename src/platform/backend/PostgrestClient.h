#pragma once

#include "BackendEndpoint.h"
#include "HttpExchange.h"
#include "PostgrestQuery.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

class AccessCredentials;
class QNetworkAccessManager;

// The data API client: sends table queries with the project's key and the signed-in user's
// access token (the key when signed out) and returns the raw answer body.
class PostgrestClient : public QObject
{
    Q_OBJECT
public:
    static constexpr HttpTimeouts defaultTimeouts{std::chrono::seconds(15), std::chrono::seconds(60)};
    // The longest answer kept: the whole catalog of 10,000 wallpapers is some 6 MiB of rows.
    static constexpr qint64 maxAnswerBytes = 32ll << 20;
    // Sent as X-Client-Info, as the official clients name themselves.
    static constexpr char clientInfo[] = "zarnova-desktop/0.1.0";

    PostgrestClient(AccessCredentials &credentials, BackendEndpoint endpoint, QNetworkAccessManager &network,
                    HttpTimeouts timeouts = defaultTimeouts, QObject *parent = nullptr);

    PostgrestQuery from(const QString &table) const { return PostgrestQuery(table); }

    // The body of a 2xx answer. Throws BackendError for any other status or a body that is not
    // JSON, and TransportError when no answer came. A token the server rejects as expired is refreshed once and the query resent.
    QCoro::Task<QByteArray> execute(PostgrestQuery query);

private:
    QNetworkRequest request(const PostgrestQuery &query, const QString &bearer) const;

    AccessCredentials &m_credentials;
    BackendEndpoint m_endpoint;
    QNetworkAccessManager &m_network;
    HttpTimeouts m_timeouts;
};
