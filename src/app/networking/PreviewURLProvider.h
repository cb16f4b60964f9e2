#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;

// Turns storage paths into signed preview URLs: keeps each URL until shortly before it lapses,
// gathers the look-ups of many preview views into one batch call, and signs the whole catalog
// ahead of time in parallel calls. Callers get a URL or none, never an error.
class PreviewURLProvider : public QObject
{
    Q_OBJECT
public:
    // The signing call: path → signed URL for the paths the server signed. Throws on failure.
    using Signing = std::function<QCoro::Task<QHash<QString, QUrl>>(QStringList paths)>;

    static constexpr std::chrono::seconds ttl{3300};
    static constexpr std::chrono::milliseconds coalescingWindow{80};
    static constexpr qsizetype chunkSize = 50;

    PreviewURLProvider(Signing sign, Clock &clock, QObject *parent = nullptr);
    // Answers every caller still waiting with none.
    ~PreviewURLProvider() override;

    // From the cache when valid there; otherwise from the next batch call.
    QCoro::Task<std::optional<QUrl>> url(QString path);
    std::optional<QUrl> cached(const QString &path) const;
    // Signs every path not validly cached, in concurrent calls of at most 50 paths.
    QCoro::Task<> prefetch(QStringList paths);

private:
    using Waiter = std::shared_ptr<QPromise<std::optional<QUrl>>>;

    void store(const QHash<QString, QUrl> &urls);
    void scheduleFlush();
    static QCoro::Task<> flushAfterWindow(QPointer<PreviewURLProvider> provider, Clock &clock);
    QCoro::Task<> flush();
    void answer(const QString &path, const std::optional<QUrl> &url);

    Signing m_sign;
    Clock &m_clock;
    QHash<QString, QUrl> m_cache;
    QHash<QString, QDateTime> m_expiry;
    QSet<QString> m_pending;
    QHash<QString, QList<Waiter>> m_waiters;
    bool m_flushScheduled = false;
};
