#pragma once

#include "HttpExchange.h"

#include <QCache>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

// Decoded, downsampled preview images per storage path and display size: kept in memory, with
// the downloaded bytes kept on disk so that later launches need no network. Every failure ends
// in no image; callers never see an error.
class PreviewImageCache : public QObject
{
    Q_OBJECT
public:
    // Gives the URL to fetch a preview from (normally a signed one), or none.
    using URLResolver = std::function<QCoro::Task<std::optional<QUrl>>()>;

    static constexpr int memoryCountLimit = 600;
    // Images are never decoded smaller than this on their longer side.
    static constexpr double minimumPixels = 64;
    static constexpr qint64 pruneTrigger = 300ll * 1024 * 1024;
    static constexpr qint64 pruneTarget = 225ll * 1024 * 1024;
    // 20 s without progress, as the preview session's request time-out; 2 minutes in all.
    // The longest preview kept: previews are JPEGs of a few hundred KiB, a full-size original
    // some 20 MiB; anything longer is no picture worth decoding.
    static constexpr qint64 maxPreviewBytes = 32ll << 20;
    static constexpr HttpTimeouts defaultFetchTimeouts{std::chrono::seconds(20), std::chrono::minutes(2)};

    // The process-wide instance, over "$XDG_CACHE_HOME/com.quenby.zarnova/Previews".
    static PreviewImageCache &shared();

    // A cache over its own folder (created when missing; a failure is ignored).
    explicit PreviewImageCache(QString directory, HttpTimeouts fetchTimeouts = defaultFetchTimeouts,
                               QObject *parent = nullptr);

    // The image of `path` whose longer side is at most `maxPixel` (never below 64). Concurrent
    // requests for one path and size share one load, and those for other sizes its download;
    // `resolveURL` is called only when neither memory nor disk has a usable image.
    QCoro::Task<std::optional<QImage>> image(QString path, double maxPixel, URLResolver resolveURL);

    QString directory() const { return m_directory; }

    // "path#pixels", the fraction of the size dropped.
    static QString memoryKey(const QString &path, double maxPixel);
    // The SHA-256 of the path's UTF-8 bytes in lower-case hex: one file per path, whatever the size.
    static QString fileName(const QString &path);
    // Decodes straight to the target size with the EXIF orientation applied; none for bytes
    // that are not an image.
    static std::optional<QImage> downsample(const QByteArray &data, double maxPixel);
    // Deletes the least recently modified files once the folder holds more than 300 MiB,
    // until at most 225 MiB remain.
    static void pruneDirectory(const QString &directory);

private:
    QCoro::Task<std::optional<QImage>> load(QString path, double maxPixel, URLResolver resolveURL);
    // The preview's bytes from the resolved URL; none (logged) when the transfer or status fails.
    QCoro::Task<std::optional<QByteArray>> fetch(QString path, URLResolver resolveURL);

    QString m_directory;
    HttpTimeouts m_fetchTimeouts;
    QCache<QString, QImage> m_memory;
    QNetworkAccessManager m_network;
    QHash<QString, QFuture<std::optional<QImage>>> m_inflight;
    // Downloads per path, whatever the size.
    QHash<QString, QFuture<std::optional<QByteArray>>> m_downloads;
    bool m_didPrune = false;
};
