#include "ZIPDownloader.h"

#include "APIError.h"
#include "AtomicFile.h"
#include "FileSystemError.h"
#include "TransportError.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

constexpr double progressCapBeforePlaced = 0.99;
constexpr int successStatus = 200;
constexpr qint64 readAheadBytes = 1 << 20;

int statusOf(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : -1;
}

}

ZIPDownloader::ZIPDownloader(QNetworkAccessManager &network, QString destination, ProgressSink onProgress,
                             DownloadTimeouts timeouts)
    : m_network(network)
    , m_destination(std::move(destination))
    , m_onProgress(std::move(onProgress))
    , m_timeouts(timeouts)
{
}

QCoro::Task<> ZIPDownloader::run(QNetworkRequest request)
{
    // Nothing of an original belongs in a cache; redirects are followed unless they downgrade.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The body as sent, so that its length can be checked against the header.
    request.setRawHeader("Accept-Encoding", "identity");

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network.get(request));
    // Without a bound, Qt's network thread keeps reading ahead into memory whenever the disk is
    // slower than the connection: a large original would sit in memory whole.
    reply->setReadBufferSize(readAheadBytes);
    AtomicFile file(m_destination);
    std::optional<QString> writeError;
    bool timedOut = false;

    // Only a 200 answer's body is kept; redirect and error bodies are drained and dropped.
    auto store = [&, raw = reply.get()] {
        const QByteArray chunk = raw->readAll();
        if (writeError || statusOf(*raw) != successStatus)
            return;
        if (!file.isOpen())
            writeError = file.open();
        if (!writeError)
            writeError = file.write(chunk);
        if (writeError)
            raw->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), store);

    // Our own time-outs: Qt's would report themselves as a cancellation.
    auto expire = [&timedOut, raw = reply.get()] {
        timedOut = true;
        raw->abort();
    };
    auto *stall = new QTimer(reply.get());
    stall->setSingleShot(true);
    QObject::connect(stall, &QTimer::timeout, reply.get(), expire);
    auto *total = new QTimer(reply.get());
    total->setSingleShot(true);
    QObject::connect(total, &QTimer::timeout, reply.get(), expire);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, stall, [stall] { stall->start(); });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, stall,
                     [this, stall, raw = reply.get()](qint64 received, qint64) {
                         stall->start();
                         // Qt fills in an unknown total once the body has ended: ask the header.
                         const qint64 expected = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                         if (expected > 0 && statusOf(*raw) == successStatus)
                             m_onProgress(std::min(double(received) / double(expected), progressCapBeforePlaced));
                     });
    stall->start(m_timeouts.stall);
    total->start(m_timeouts.total);

    co_await reply.get();

    if (writeError)
        throw FileSystemError(*writeError);
    if (timedOut)
        throw TransportError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    if (TransportError::isTransportFailure(reply->error()))
        throw TransportError(reply->error(), reply->errorString());
    if (const int status = statusOf(*reply); status != successStatus)
        throw APIError(status, APIError::downloadFailed);

    store();
    if (writeError)
        throw FileSystemError(*writeError);
    // Qt now and then ends a body cut short by the server without an error.
    const QVariant expected = reply->header(QNetworkRequest::ContentLengthHeader);
    if (expected.isValid() && expected.toLongLong() != (file.isOpen() ? file.size() : 0))
        throw TransportError(QNetworkReply::RemoteHostClosedError,
                             QStringLiteral("The connection closed before the whole download arrived."));
    if (!file.isOpen())
        writeError = file.open();
    if (!writeError)
        writeError = file.commit();
    if (writeError)
        throw FileSystemError(*writeError);
    m_onProgress(1.0);
}
