#include "PostgrestClient.h"

#include "AccessCredentials.h"
#include "BackendError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

namespace {

BackendError errorFromAnswer(const HttpAnswer &answer)
{
    const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
    return BackendError(answer.status, body.value(QStringLiteral("code")).toString(),
                        body.value(QStringLiteral("message")).toString());
}

const QString unreadableAnswer = QStringLiteral("The data API's answer is not JSON.");

// A 2xx answer that is not JSON at all came from something in between (a captive portal, a
// proxy's page), not from the data API: reading it as "no rows" would empty the catalog or the
// library without a word. A JSON document of another shape stays the caller's to read.
QByteArray dataAPIBody(const HttpAnswer &answer, const QByteArray &verb)
{
    if (verb == "HEAD")
        return answer.body;
    QJsonParseError error;
    QJsonDocument::fromJson(answer.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw BackendError(answer.status, QString(), unreadableAnswer);
    return answer.body;
}

// Newer servers say PGRST303; older ones PGRST301 with the message "JWT expired".
bool isExpiredToken(const BackendError &error)
{
    if (error.status() != 401)
        return false;
    return error.code() == QStringLiteral("PGRST303")
        || (error.code() == QStringLiteral("PGRST301") && error.message().contains(QStringLiteral("JWT expired")));
}

}

PostgrestClient::PostgrestClient(AccessCredentials &credentials, BackendEndpoint endpoint,
                                 QNetworkAccessManager &network, HttpTimeouts timeouts, QObject *parent)
    : QObject(parent), m_credentials(credentials), m_endpoint(std::move(endpoint)), m_network(network),
      m_timeouts(timeouts)
{
}

QNetworkRequest PostgrestClient::request(const PostgrestQuery &query, const QString &bearer) const
{
    QByteArray base = m_endpoint.projectURL.toEncoded(QUrl::StripTrailingSlash);
    base += "/rest/v1/" + PostgrestQuery::formEncoded(query.table()) + '?' + query.encodedQuery();
    QNetworkRequest request(QUrl::fromEncoded(base, QUrl::StrictMode));
    request.setRawHeader("apikey", m_endpoint.publishableKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Accept-Profile", "public");
    request.setRawHeader("X-Client-Info", clientInfo);
    if (const QByteArray prefer = query.preferHeader(); !prefer.isEmpty())
        request.setRawHeader("Prefer", prefer);
    return request;
}

QCoro::Task<QByteArray> PostgrestClient::execute(PostgrestQuery query)
{
    // Every awaited call is made in its own statement first: GCC 12 destroys temporaries of a
    // co_await expression twice.
    QCoro::Task<std::optional<QString>> asking = m_credentials.currentAccessToken();
    const std::optional<QString> token = co_await std::move(asking);
    QCoro::Task<HttpAnswer> sending =
        exchange(m_network, request(query, token.value_or(m_endpoint.publishableKey)), query.verb(), {}, m_timeouts, maxAnswerBytes);
    HttpAnswer answer = co_await std::move(sending);
    if (answer.isSuccess())
        co_return dataAPIBody(answer, query.verb());

    const BackendError error = errorFromAnswer(answer);
    if (!token || !isExpiredToken(error))
        throw error;
    QCoro::Task<std::optional<QString>> refreshing = m_credentials.refreshedAccessToken(*token);
    const std::optional<QString> refreshed = co_await std::move(refreshing);
    // Signed out meanwhile: the expired session is the caller's answer.
    if (!refreshed)
        throw error;
    QCoro::Task<HttpAnswer> resending = exchange(m_network, request(query, *refreshed), query.verb(), {}, m_timeouts, maxAnswerBytes);
    answer = co_await std::move(resending);
    if (!answer.isSuccess())
        throw errorFromAnswer(answer);
    co_return dataAPIBody(answer, query.verb());
}
