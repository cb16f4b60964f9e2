/*
 * Posts JSON to the web API and turns the answers into results. post() builds the request, checks
 * sign-in, refreshes and attaches the session, then calls send(); when `repeat` allows it, a
 * transient transport error is retried once after retryDelay. send() throws APIError with the body
 * text for any status that is not a success. postForURL() and previewURLs() decode a JSON object
 * answer; checkout(), subscribe() and billingPortal() only choose the path, body and sign-in rule.
 */
#include "WebAPIClient.h"

#include "APIError.h"
#include "AppConfig.h"
#include "AuthService.h"
#include "Clock.h"
#include "DecodingError.h"
#include "Log.h"
#include "TransportError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>

namespace {

// Transport failures worth one more try: a time-out, a dropped connection, a refused one, a
// host not found. Not connected and cancelled are not.
const QSet<QNetworkReply::NetworkError> transientErrors = {
    QNetworkReply::TimeoutError,
    QNetworkReply::RemoteHostClosedError,
    QNetworkReply::ConnectionRefusedError,
    QNetworkReply::HostNotFoundError,
};

QString utf8OrEmpty(const QByteArray &bytes)
{
    // A body that is not valid UTF-8 gives empty text, so the log line and the APIError carry
    // nothing rather than garbled characters.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

// Throws DecodingError both for unparsable JSON and for valid JSON that is an array or a scalar.
QJsonObject answerObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(error.errorString());
    if (!document.isObject())
        throw DecodingError(QStringLiteral("not a JSON object"));
    return document.object();
}

}

WebAPIClient::WebAPIClient(AuthService &auth, QNetworkAccessManager &network, HttpTimeouts timeouts, Clock &clock,
                           QObject *parent)
    : QObject(parent), m_auth(auth), m_network(network), m_timeouts(timeouts), m_clock(clock)
{
}

bool WebAPIClient::isTransient(const TransportError &error)
{
    return transientErrors.contains(error.code());
}

QCoro::Task<QByteArray> WebAPIClient::post(QString path, QJsonObject json, SignIn signIn, Repeat repeat)
{
    QNetworkRequest request(AppConfig::API::url(path));
    request.setRawHeader("Content-Type", "application/json");
    // The session cookie is ours to set, never a cookie jar's.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    const QByteArray body = QJsonDocument(json).toJson(QJsonDocument::Compact);

    // The sign-in check comes before the refresh, so an anonymous required call fails at once.
    if (signIn == SignIn::required && !m_auth.isSignedIn())
        throw APIError(401, APIError::notSignedIn);
    // The client may be destroyed while suspended. `self` detects that, and the references copied
    // into locals let the code after each await reach auth and the clock without going through
    // `this`.
    QPointer self(this);
    AuthService &auth = m_auth;
    co_await auth.refreshIfExpired();
    if (!self)
        throw TransportError(QNetworkReply::OperationCanceledError, QStringLiteral("The request was cancelled."));
    auth.attachAuth(request);

    Clock &clock = m_clock;
    std::optional<TransportError> failure;
    // Only a TransportError can lead to a retry. An APIError for an error status, and any failure
    // of the second attempt, reach the caller unchanged.
    try {
        co_return co_await send(request, body, path);
    } catch (const TransportError &error) {
        if (repeat == Repeat::never || !isTransient(error))
            throw;
        failure = error;
    }
    // `failure` holds the first error only for this log line.
    qCInfo(Log::net, "retrying %s after %ld", qUtf8Printable(path), long(failure->code()));
    co_await clock.sleep(retryDelay);
    if (!self)
        throw TransportError(QNetworkReply::OperationCanceledError, QStringLiteral("The request was cancelled."));
    co_return co_await self->send(request, body, path);
}

QCoro::Task<QByteArray> WebAPIClient::send(QNetworkRequest request, QByteArray body, QString path)
{
    // The per-request idle limit is capped at requestTimeout, while the total limit stays the one
    // configured.
    const HttpTimeouts timeouts{std::min<std::chrono::milliseconds>(m_timeouts.idle, requestTimeout), m_timeouts.total};
    const HttpAnswer answer = co_await exchange(m_network, request, "POST", body, timeouts, maxAnswerBytes);
    if (answer.isSuccess())
        co_return answer.body;
    const QString text = utf8OrEmpty(answer.body);
    qCCritical(Log::net, "POST %s → %ld: %s", qUtf8Printable(path), long(answer.status), qUtf8Printable(text));
    throw APIError(answer.status, text);
}

QCoro::Task<QUrl> WebAPIClient::postForURL(QString path, QJsonObject json, SignIn signIn)
{
    const QByteArray body = co_await post(path, json, signIn, Repeat::never);
    const QJsonValue url = answerObject(body).value(QStringLiteral("url"));
    if (!url.isString())
        throw DecodingError(QStringLiteral("no text at \"url\""));
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    // A missing or non-text "url" is a DecodingError, but an empty or unparsable URL string is
    // APIError noURLInResponse.
    if (url.toString().isEmpty() || !parsed.isValid())
        throw APIError(-1, APIError::noURLInResponse);
    co_return parsed;
}

QCoro::Task<QUrl> WebAPIClient::checkout(QList<CartItem> items, std::optional<QString> email)
{
    QJsonArray lines;
    for (const CartItem &item : items)
        lines.append(QJsonObject{{QStringLiteral("kind"), toRaw(item.kind)}, {QStringLiteral("id"), item.id}});
    QJsonObject json{{QStringLiteral("items"), lines}};
    if (email)
        json.insert(QStringLiteral("email"), *email);
    // With an email the checkout may go unsigned (a guest); without one it needs a session, so an
    // anonymous caller gets a 401 before any request is sent.
    co_return co_await postForURL(QStringLiteral("api/checkout"), json, email ? SignIn::optional : SignIn::required);
}

QCoro::Task<QUrl> WebAPIClient::subscribe(SubscriptionPlan plan)
{
    const QJsonObject json{{QStringLiteral("plan"), toRaw(plan)}};
    co_return co_await postForURL(QStringLiteral("api/subscribe"), json, SignIn::optional);
}

QCoro::Task<QUrl> WebAPIClient::billingPortal()
{
    co_return co_await postForURL(QStringLiteral("api/portal"), QJsonObject(), SignIn::required);
}

QCoro::Task<QHash<QString, QUrl>> WebAPIClient::previewURLs(QStringList paths)
{
    const QJsonObject json{{QStringLiteral("paths"), QJsonArray::fromStringList(paths)}};
    // The only call made with Repeat::onceWhenTransient, so preview signing gets one retry after a
    // time-out or a dropped connection.
    const QByteArray body = co_await post(QStringLiteral("api/preview-urls"), json, SignIn::optional,
                                          Repeat::onceWhenTransient);
    const QJsonValue urls = answerObject(body).value(QStringLiteral("urls"));
    if (!urls.isObject())
        throw DecodingError(QStringLiteral("no object at \"urls\""));
    QHash<QString, QUrl> signedURLs;
    const QJsonObject entries = urls.toObject();
    // Entries whose value is not text, not a valid URL, or a relative URL are dropped silently.
    // For example, {"a": absolute URL, "b": "/rel", "c": 5} keeps only "a".
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QUrl url(it.value().toString(), QUrl::StrictMode);
        if (it.value().isString() && url.isValid() && !url.isRelative())
            signedURLs.insert(it.key(), url);
    }
    co_return signedURLs;
}
