#pragma once

#include "ArchiveExtractor.h"
#include "Orientation.h"
#include "ZIPDownloader.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class RequestAuthorizer;

// The full-resolution originals of owned wallpapers: downloaded as a zip from the web site,
// unpacked into one folder per slug below the wallpapers folder, with the image to use for a
// landscape or portrait screen. Concurrent requests for one slug share one download.
class DownloadService : public QObject
{
    Q_OBJECT
    // Wallpaper id → fraction (0–1) for each download under way.
    Q_PROPERTY(QVariantMap progress READ progressMap NOTIFY progressChanged)

public:
    DownloadService(const RequestAuthorizer &auth, QNetworkAccessManager &network, QString wallpapersDirectory,
                    DownloadTimeouts timeouts = {}, ExtractionLimits limits = {}, QObject *parent = nullptr);
    ~DownloadService() override;

    QHash<QString, double> progress() const { return m_progress; }
    QVariantMap progressMap() const;

    QString wallpapersDirectory() const { return m_wallpapersDirectory; }
    // Whether `slug`, which comes from the catalog, names one folder inside the wallpapers folder
    // ("..", a slash or a NUL would lead elsewhere, and an unpacked download replaces its folder).
    static bool isFolderName(const QString &slug);
    // The slug's folder when it exists.
    std::optional<QUrl> localFolder(const QString &slug) const;
    // The image file for that screen shape: a name ending in "-2" is the portrait one.
    std::optional<QUrl> cachedImage(const QString &slug, Orientation orientation) const;
    Q_INVOKABLE bool isDownloaded(const QString &slug) const;

    // Downloads and unpacks the original; the slug's folder. Throws APIError (signed out or
    // any status but 200), TransportError, FileSystemError (also for a slug that is no folder
    // name, before any request) or ArchiveError.
    QCoro::Task<QUrl> downloadWallpaper(QString id, QString slug);
    // Bytes taken by everything below the wallpapers folder, counted on a worker thread.
    QCoro::Task<qint64> cacheSizeBytes() const;
    // Removes every original. Throws FileSystemError when the empty folder cannot be made again.
    void purgeCache();

signals:
    void progressChanged();

private:
    class PendingDownload;

    QCoro::Task<QUrl> performDownload(QUrl address, QString key, QString slug);
    // Unpacks on a worker thread; the future holds the error, if any.
    static QFuture<std::exception_ptr> unzip(const QString &archive, const QString &folder, ExtractionLimits limits);
    void setProgress(const QString &key, std::optional<double> fraction);

    const RequestAuthorizer &m_auth;
    QNetworkAccessManager &m_network;
    QString m_wallpapersDirectory;
    DownloadTimeouts m_timeouts;
    ExtractionLimits m_limits;
    QHash<QString, double> m_progress;
    QHash<QString, std::shared_ptr<PendingDownload>> m_inFlight;
};
