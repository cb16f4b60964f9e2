/*
 * Runs one HTTP request as a coroutine and ends it as either a complete HttpAnswer or a
 * TransportError. The reply is held by a unique_ptr whose deleter defers deletion, so it is
 * released on every exit, thrown or returned. Two single-shot timers and a size check each abort
 * the reply and set a flag, which the resumed coroutine reads to tell why it ended.
 */
#include "HttpExchange.h"

#include "TransportError.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QTimer>

#include <memory>

QByteArray HttpAnswer::header(const QByteArray &name) const
{
    // A linear, case-insensitive scan: the first match wins and an absent header gives an empty
    // array.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

namespace {

struct ReplyDeleter {
    // Deletion goes through the event loop rather than happening at once while the coroutine
    // unwinds.
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

}

QCoro::Task<HttpAnswer> exchange(QNetworkAccessManager &network, QNetworkRequest request, QByteArray verb,
                                 QByteArray body, HttpTimeouts timeouts, qint64 maxBodyBytes)
{
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network.sendCustomRequest(request, verb, body));
    // Qt's network thread reads no further ahead than this: one byte past the bound tells a body
    // that is too long.
    reply->setReadBufferSize(maxBodyBytes + 1);
    bool tooLong = false;
    // Judges both the announced Content-Length and the bytes received so far: with a 1 MiB bound,
    // a header announcing 2,000,000 aborts before any body arrives.
    auto measure = [&tooLong, maxBodyBytes, raw = reply.get()](qint64 received) {
        const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
        if (received > maxBodyBytes || (announced.isValid() && announced.toLongLong() > maxBodyBytes)) {
            tooLong = true;
            raw->abort();
        }
    };
    // Passes 0, so only the announced length is judged when the headers land.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [measure] { measure(0); });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [measure](qint64 received, qint64) { measure(received); });

    // Qt's own transfer time-out reports itself as a cancellation; ours says what happened.
    bool timedOut = false;
    // Both timers share this handler, so idle and total time-outs look the same to the caller.
    auto expire = [&timedOut, raw = reply.get()] {
        timedOut = true;
        raw->abort();
    };
    auto *idle = new QTimer(reply.get());
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, reply.get(), expire);
    auto *total = new QTimer(reply.get());
    total->setSingleShot(true);
    QObject::connect(total, &QTimer::timeout, reply.get(), expire);
    // Bytes moving in either direction, or new headers, restart the idle countdown; the total
    // timer is never restarted.
    auto stillMoving = [idle] { idle->start(); };
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, idle, stillMoving);
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, idle, stillMoving);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, idle, stillMoving);
    idle->start(timeouts.idle);
    total->start(timeouts.total);

    co_await reply.get();

    // The flags are checked before the reply's own error, because an abort shows there only as a
    // cancellation.
    if (tooLong)
        throw TransportError(QNetworkReply::UnknownContentError,
                             QStringLiteral("The answer is longer than %1 bytes, more than any answer of its kind.")
                                 .arg(maxBodyBytes));
    if (timedOut)
        throw TransportError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    if (TransportError::isTransportFailure(reply->error()))
        throw TransportError(reply->error(), reply->errorString());

    HttpAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // -1 when no status line was seen.
    answer.status = status.isValid() ? status.toInt() : -1;
    answer.body = reply->readAll();
    answer.headers = reply->rawHeaderPairs();
    co_return answer;
}
