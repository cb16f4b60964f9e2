/*
 * Gives preview images at a requested size from three tiers: memory keyed by path and whole-pixel
 * size, a disk file named by the path's SHA-256, and a download through a URL resolver the caller
 * supplies. Requests for the same key share one future, and requests for other sizes of a path
 * already downloading share its bytes. Disk reads, decoding and writes run on the global thread
 * pool, where the first image() call also prunes the disk directory once.
 */
#include "PreviewImageCache.h"

#include "AtomicFile.h"
#include "HttpExchange.h"
#include "Log.h"
#include "TransportError.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Runs `work` on the global thread pool; its result arrives through the future.
template <typename Work>
auto inBackground(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    // Shared so that the pool task and the returned future both keep it alive; start() comes
    // before the future is handed out so the future reports as running.
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

std::optional<QImage> readFromDisk(const QString &file, double maxPixel)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A read failure or undecodable content gives nullopt, the same as a missing file.
    return PreviewImageCache::downsample(source.readAll(), maxPixel);
}

}

PreviewImageCache &PreviewImageCache::shared()
{
    // Built on the first call and never deleted; its files live under the generic cache location.
    static PreviewImageCache *instance = new PreviewImageCache(
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/' + QLatin1String(Log::subsystem)
        + QStringLiteral("/Previews"));
    return *instance;
}

PreviewImageCache::PreviewImageCache(QString directory, HttpTimeouts fetchTimeouts, QObject *parent)
    : QObject(parent), m_directory(std::move(directory)), m_fetchTimeouts(fetchTimeouts), m_memory(memoryCountLimit)
{
    QDir().mkpath(m_directory);
}

QString PreviewImageCache::memoryKey(const QString &path, double maxPixel)
{
    // The size is truncated to whole pixels: 240.0 and 240.9 both map to "p#240", while 241 gets
    // its own entry.
    return path + u'#' + QString::number(qint64(std::trunc(maxPixel)));
}

QString PreviewImageCache::fileName(const QString &path)
{
    // The hex form of the SHA-256 gives a fixed-length name with no path separators, whatever the
    // path holds.
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QImage> PreviewImageCache::downsample(const QByteArray &data, double maxPixel)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The raw size, before the orientation is applied; the longer side is the same either way.
    const QSize size = reader.size();
    if (size.isEmpty())
        return std::nullopt;
    // Example: a 4000×3000 image with a target of 800 scales by 0.2 to 800×600. An image whose
    // longer side is already within the target is read at full size and never enlarged.
    const double target = std::max(maxPixel, minimumPixels);
    const int longer = std::max(size.width(), size.height());
    if (longer > target) {
        const double scale = target / longer;
        // Each side is kept at 1 pixel or more, so a very thin image never scales to zero.
        reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * scale))),
                                   std::max(1, int(std::lround(size.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

void PreviewImageCache::pruneDirectory(const QString &directory)
{
    const QDir dir(directory);
    if (!dir.exists())
        return;
    struct Entry {
        QString path;
        qint64 size;
        QDateTime modified;
    };
    QList<Entry> entries;
    qint64 total = 0;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QDateTime modified = info.lastModified();
        entries.append({info.filePath(), info.size(),
                        modified.isValid() ? modified : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)});
        total += info.size();
    }
    // Nothing is removed until the total passes pruneTrigger; then the oldest-modified files go
    // first until the total is at or below pruneTarget. Files with no valid time count as oldest.
    if (total <= pruneTrigger)
        return;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.modified < b.modified; });
    for (const Entry &entry : std::as_const(entries)) {
        if (total <= pruneTarget)
            break;
        QFile::remove(entry.path);
        total -= entry.size;
    }
    qCInfo(Log::images, "pruned preview cache to %lld bytes", static_cast<long long>(total));
}

QCoro::Task<std::optional<QImage>> PreviewImageCache::image(QString path, double maxPixel, URLResolver resolveURL)
{
    if (!m_didPrune) {
        // Set before the task starts, so only the first call schedules a prune.
        m_didPrune = true;
        QThreadPool::globalInstance()->start([directory = m_directory] { pruneDirectory(directory); });
    }
    const QString key = memoryKey(path, maxPixel);
    if (const QImage *hit = m_memory.object(key)) {
        // A copy in a local: QCoro 0.8 moves from a non-const lvalue given to co_return.
        std::optional<QImage> image = *hit;
        co_return image;
    }
    // A second request for the same key awaits the first one's future instead of loading again.
    if (const auto running = m_inflight.constFind(key); running != m_inflight.cend()) {
        QFuture<std::optional<QImage>> shared = *running;
        co_return co_await shared;
    }

    auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
    promise->start();
    // Registered before the first suspension, so requests that arrive while this one loads find
    // it.
    m_inflight.insert(key, promise->future());
    // The cache may be gone by the time the load resumes; self guards the member use after the
    // await, while the local promise still serves the waiters.
    QPointer self(this);
    QCoro::Task<std::optional<QImage>> loading = load(path, maxPixel, std::move(resolveURL));
    const std::optional<QImage> result = co_await std::move(loading);
    if (self) {
        m_inflight.remove(key);
        if (result)
            m_memory.insert(key, new QImage(*result));
    }
    // Waiters get the result even when it is nullopt, so none waits forever; a failure is never
    // kept in memory, so the next request tries again.
    promise->addResult(result);
    promise->finish();
    co_return result;
}

QCoro::Task<std::optional<QImage>> PreviewImageCache::load(QString path, double maxPixel, URLResolver resolveURL)
{
    const QString file = QDir(m_directory).filePath(fileName(path));
    // A missing, unreadable or corrupt file is bypassed, not deleted: the next download replaces it.
    // (Awaited things are named first: GCC 12 destroys temporaries of a co_await expression twice.)
    QFuture<std::optional<QImage>> fromDisk = inBackground([file, maxPixel] { return readFromDisk(file, maxPixel); });
    std::optional<QImage> cached = co_await fromDisk;
    if (cached)
        co_return cached;

    // Another size of this path is downloading: its bytes serve this size too.
    if (const auto running = m_downloads.constFind(path); running != m_downloads.cend()) {
        QFuture<std::optional<QByteArray>> shared = *running;
        const std::optional<QByteArray> bytes = co_await shared;
        // A failure on the other size's download fails this request too, with no fetch of its own.
        if (!bytes)
            co_return std::nullopt;
        QFuture<std::optional<QImage>> decoding = inBackground([bytes = *bytes, maxPixel] { return downsample(bytes, maxPixel); });
        std::optional<QImage> decoded = co_await decoding;
        co_return decoded;
    }

    // The bytes go to the other sizes once they decoded and were kept; none on any failure.
    auto downloaded = std::make_shared<QPromise<std::optional<QByteArray>>>();
    downloaded->start();
    // Keyed by path, not by size, so any size that arrives meanwhile decodes these same bytes.
    m_downloads.insert(path, downloaded->future());
    QPointer self(this);
    QCoro::Task<std::optional<QByteArray>> fetching = fetch(path, std::move(resolveURL));
    std::optional<QByteArray> bytes = co_await std::move(fetching);
    std::optional<QImage> decoded;
    if (bytes) {
        QFuture<std::optional<QImage>> decoding = inBackground([bytes = *bytes, maxPixel] { return downsample(bytes, maxPixel); });
        decoded = co_await decoding;
        if (decoded) {
            // A copy that could not be kept is only a cache miss next time.
            QFuture<std::optional<QString>> writing = inBackground([file, bytes = *bytes] { return AtomicFile::write(file, bytes); });
            // A failed write is only logged; the decoded image is still returned.
            if (const std::optional<QString> fault = co_await writing)
                qCCritical(Log::images, "preview cache write failed: %s", qUtf8Printable(*fault));
        } else {
            qCCritical(Log::images, "preview decode failed for %s", qUtf8Printable(path));
            // Undecodable bytes are dropped, so the waiting sizes get nullopt instead of bytes
            // that would fail again.
            bytes.reset();
        }
    }
    if (self)
        m_downloads.remove(path);
    downloaded->addResult(bytes);
    downloaded->finish();
    co_return decoded;
}

QCoro::Task<std::optional<QByteArray>> PreviewImageCache::fetch(QString path, URLResolver resolveURL)
{
    std::optional<QUrl> url;
    // A resolver that throws, or that resolves to nothing, counts as no image rather than as an
    // error for the caller.
    try {
        QCoro::Task<std::optional<QUrl>> resolving = resolveURL();
        url = co_await std::move(resolving);
    } catch (const std::exception &) {
        url.reset();
    }
    if (!url)
        co_return std::nullopt;

    HttpAnswer answer;
    try {
        QCoro::Task<HttpAnswer> fetching = exchange(m_network, QNetworkRequest(*url), "GET", {}, m_fetchTimeouts, maxPreviewBytes);
        answer = co_await std::move(fetching);
    } catch (const TransportError &error) {
        qCCritical(Log::images, "preview fetch %s failed: %s", qUtf8Printable(path), qUtf8Printable(error.description()));
        co_return std::nullopt;
    }
    // Only an HTTP answer has a status; a local file is taken as it is.
    if (answer.status != -1 && !answer.isSuccess()) {
        qCCritical(Log::images, "preview fetch %s → HTTP %ld", qUtf8Printable(path), long(answer.status));
        co_return std::nullopt;
    }
    std::optional<QByteArray> bytes = answer.body;
    co_return bytes;
}
