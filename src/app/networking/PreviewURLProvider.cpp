/*
 * Resolves storage paths to signed URLs through a cache with a deadline per path, and batches the
 * misses. url() parks one promise per caller in m_waiters and adds the path to m_pending;
 * scheduleFlush() starts at most one delayed flush, and flush() signs the batch in chunks one
 * after another. store() fills the cache and answers the waiters of each signed path, after which
 * flush() answers every other batch path with none. prefetch() signs uncached paths in concurrent
 * chunk calls, and its store() also answers any waiter for those paths; waiters left at
 * destruction get none.
 */
#include "PreviewURLProvider.h"

#include "Clock.h"
#include "Log.h"

#include <QCoroFuture>
#include <QPointer>

namespace {

// Consecutive slices of `size`, the last one shorter: 120 paths with size 50 give 50, 50 and 20.
// An empty list gives no chunks, and `size` must be positive or `start` never advances.
QList<QStringList> chunked(const QStringList &paths, qsizetype size)
{
    QList<QStringList> chunks;
    for (qsizetype start = 0; start < paths.size(); start += size)
        chunks.append(paths.mid(start, size));
    return chunks;
}

// One prefetch call; a failure costs only its own paths.
QCoro::Task<QHash<QString, QUrl>> signPrefetchChunk(PreviewURLProvider::Signing sign, QStringList chunk)
{
    // Only exceptions derived from std::exception are caught here. A failed chunk yields an empty
    // hash, so the chunks that succeed are still merged.
    try {
        // Named first: GCC 12 destroys temporaries of a co_await expression twice.
        QCoro::Task<QHash<QString, QUrl>> call = sign(chunk);
        co_return co_await std::move(call);
    } catch (const std::exception &error) {
        qCCritical(Log::images, "prefetch chunk (%ld paths) failed: %s", long(chunk.size()), error.what());
        co_return {};
    }
}

}

PreviewURLProvider::PreviewURLProvider(Signing sign, Clock &clock, QObject *parent)
    : QObject(parent), m_sign(std::move(sign)), m_clock(clock)
{
}

PreviewURLProvider::~PreviewURLProvider()
{
    // The keys are copied first because answer() takes entries out of m_waiters while the loop
    // runs.
    const QStringList paths = m_waiters.keys();
    for (const QString &path : paths)
        answer(path, std::nullopt);
}

std::optional<QUrl> PreviewURLProvider::cached(const QString &path) const
{
    const auto url = m_cache.constFind(path);
    const auto expiry = m_expiry.constFind(path);
    // Both the URL and its deadline must be present, and the deadline must be later than now; a
    // deadline equal to now already counts as expired.
    if (url == m_cache.cend() || expiry == m_expiry.cend() || *expiry <= m_clock.now())
        return std::nullopt;
    return *url;
}

QCoro::Task<std::optional<QUrl>> PreviewURLProvider::url(QString path)
{
    if (std::optional<QUrl> hit = cached(path))
        co_return hit;
    // The promise is shared: m_waiters holds it until answer() finishes it, while this caller
    // awaits its future. Repeated requests for one path add one waiter each but only one entry to
    // the pending set.
    auto waiter = std::make_shared<QPromise<std::optional<QUrl>>>();
    waiter->start();
    QFuture<std::optional<QUrl>> answered = waiter->future();
    m_waiters[path].append(std::move(waiter));
    m_pending.insert(path);
    scheduleFlush();
    co_return co_await answered;
}

void PreviewURLProvider::answer(const QString &path, const std::optional<QUrl> &url)
{
    // take() removes the list, so each promise is finished only once; a path with no waiters does
    // nothing.
    const QList<Waiter> waiters = m_waiters.take(path);
    for (const Waiter &waiter : waiters) {
        waiter->addResult(url);
        waiter->finish();
    }
}

void PreviewURLProvider::scheduleFlush()
{
    // Requests arriving within the window join the pending set of the flush already scheduled.
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    flushAfterWindow(this, m_clock);
}

QCoro::Task<> PreviewURLProvider::flushAfterWindow(QPointer<PreviewURLProvider> provider, Clock &clock)
{
    // Holds the provider weakly: one gone during the window flushes nothing.
    co_await clock.sleep(coalescingWindow);
    if (provider)
        co_await provider->flush();
}

QCoro::Task<> PreviewURLProvider::flush()
{
    // Both are reset before any await, so a url() call made during the signing calls schedules a
    // new flush with a fresh batch instead of joining this one.
    m_flushScheduled = false;
    const QStringList batch = m_pending.values();
    m_pending.clear();
    if (batch.isEmpty())
        co_return;

    QPointer<PreviewURLProvider> self(this);
    QHash<QString, QUrl> signedURLs;
    // One call at a time: a grid's look-ups come in bursts and the calls queue behind each other.
    for (const QStringList &chunk : chunked(batch, chunkSize)) {
        try {
            QCoro::Task<QHash<QString, QUrl>> call = m_sign(chunk);
            const QHash<QString, QUrl> urls = co_await std::move(call);
            signedURLs.insert(urls);
        } catch (const std::exception &error) {
            qCCritical(Log::images, "batch sign (%ld paths) failed: %s", long(chunk.size()), error.what());
        }
        // A provider destroyed meanwhile has answered its waiters already.
        if (!self)
            co_return;
    }
    // The store() answers take the signed paths' waiters out first, so the loop below finds
    // nothing left for them.
    store(signedURLs);
    // Signed paths were answered by store(); the rest get none.
    for (const QString &path : batch)
        answer(path, std::nullopt);
}

QCoro::Task<> PreviewURLProvider::prefetch(QStringList paths)
{
    QStringList missing;
    QSet<QString> seen;
    // Cached and repeated paths are dropped: ["a", "b", "a"] with "a" cached leaves ["b"].
    for (const QString &path : std::as_const(paths)) {
        if (!cached(path) && !seen.contains(path)) {
            seen.insert(path);
            missing.append(path);
        }
    }
    if (missing.isEmpty())
        co_return;

    // Every chunk's call starts here, before the first is awaited.
    std::vector<QCoro::Task<QHash<QString, QUrl>>> calls;
    for (const QStringList &chunk : chunked(missing, chunkSize))
        calls.push_back(signPrefetchChunk(m_sign, chunk));

    QPointer<PreviewURLProvider> self(this);
    QHash<QString, QUrl> merged;
    for (QCoro::Task<QHash<QString, QUrl>> &call : calls) {
        // Awaited in order; chunks that finish early keep their results in their task until their
        // turn comes.
        const QHash<QString, QUrl> urls = co_await std::move(call);
        merged.insert(urls);
    }
    if (self)
        store(merged);
}

void PreviewURLProvider::store(const QHash<QString, QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    // One deadline for the whole store, 3300 s after now: URLs stored at t = 0 count as valid
    // until t = 3300 s.
    const QDateTime deadline = m_clock.now().addSecs(ttl.count());
    for (auto it = urls.cbegin(); it != urls.cend(); ++it) {
        m_cache.insert(it.key(), it.value());
        m_expiry.insert(it.key(), deadline);
        // Removing the path from m_pending stops a flush that is already scheduled from signing
        // again a path that prefetch() has just signed.
        m_pending.remove(it.key());
        answer(it.key(), it.value());
    }
}
