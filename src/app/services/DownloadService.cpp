/*
 * downloadWallpaper checks the slug and id, then either joins the PendingDownload already running
 * for that slug or registers a new one in m_inFlight and runs performDownload. performDownload
 * makes the slug's folder, authorizes the request, streams the zip into that folder with
 * ZIPDownloader, unpacks it on a worker thread and deletes the archive. Progress is kept under the
 * wallpaper id while in-flight downloads are keyed by slug; every exit from performDownload after
 * its first progress update removes that entry.
 */
#include "DownloadService.h"

#include "APIError.h"
#include "AppConfig.h"
#include "FileSystemError.h"
#include "RequestAuthorizer.h"
#include "TransportError.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <filesystem>
#include <system_error>

namespace {

const QStringList imageExtensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("heic")};
// A name such as "beach-2.png" (base "beach-2") marks the portrait image.
const QString portraitSuffix = QStringLiteral("-2");
const QString archiveName = QStringLiteral("download.zip");
constexpr auto requestTimeout = std::chrono::seconds(60);

void makeFolder(const QString &path)
{
    std::error_code error;
    // Creates missing parents too; a folder that already exists is not an error.
    std::filesystem::create_directories(QFile::encodeName(path).toStdString(), error);
    if (error)
        throw FileSystemError(QString::fromLocal8Bit(error.message()) + QStringLiteral(": ") + path);
}

}

// One download that later callers for the same slug wait for.
class DownloadService::PendingDownload : public QObject
{
    Q_OBJECT
public:
    QUrl folder;
    std::exception_ptr error;

    // Rethrows the same stored exception to every caller, so all waiters for one slug see one
    // outcome.
    QUrl result() const
    {
        if (error)
            std::rethrow_exception(error);
        return folder;
    }

signals:
    void finished();
};

DownloadService::DownloadService(const RequestAuthorizer &auth, QNetworkAccessManager &network,
                                 QString wallpapersDirectory, DownloadTimeouts timeouts, ExtractionLimits limits,
                                 QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_network(network)
    , m_wallpapersDirectory(std::move(wallpapersDirectory))
    , m_timeouts(timeouts)
    , m_limits(limits)
{
}

DownloadService::~DownloadService() = default;

QVariantMap DownloadService::progressMap() const
{
    QVariantMap map;
    for (auto it = m_progress.begin(); it != m_progress.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

bool DownloadService::isFolderName(const QString &slug)
{
    return !slug.isEmpty() && slug != u"." && slug != u".." && !slug.contains(u'/') && !slug.contains(QChar(0));
}

std::optional<QUrl> DownloadService::localFolder(const QString &slug) const
{
    const QString path = m_wallpapersDirectory + u'/' + slug;
    if (!isFolderName(slug) || !QFileInfo::exists(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

std::optional<QUrl> DownloadService::cachedImage(const QString &slug, Orientation orientation) const
{
    const std::optional<QUrl> folder = localFolder(slug);
    if (!folder)
        return std::nullopt;
    const QDir dir(folder->toLocalFile());
    std::optional<QString> first, portrait, landscape;
    // Only files directly in the folder count, hidden ones included, in name order; the extension
    // test ignores case.
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!imageExtensions.contains(file.suffix().toLower()))
            continue;
        if (!first)
            first = file.filePath();
        const QString base = file.completeBaseName();
        if (base.endsWith(portraitSuffix)) {
            if (!portrait)
                portrait = file.filePath();
        } else if (!landscape) {
            landscape = file.filePath();
        }
    }
    // Portrait falls back to a landscape image; landscape falls back to the first image, which can
    // then only be a portrait one, so any image at all satisfies isDownloaded.
    const std::optional<QString> pick = orientation == Orientation::portrait
        ? (portrait ? portrait : landscape ? landscape : first)
        : (landscape ? landscape : first);
    if (!pick)
        return std::nullopt;
    return QUrl::fromLocalFile(*pick);
}

bool DownloadService::isDownloaded(const QString &slug) const
{
    return cachedImage(slug, Orientation::landscape).has_value();
}

QCoro::Task<QUrl> DownloadService::downloadWallpaper(QString id, QString slug)
{
    // Both checks run before any folder, request or in-flight entry exists.
    if (!isFolderName(slug))
        throw FileSystemError(QStringLiteral("\"%1\" is not a folder name").arg(slug));
    // Percent-encoding keeps a "/" inside the segment, but an empty id or a dot segment would
    // still name another path on the site.
    if (id.isEmpty() || id == u"." || id == u"..")
        throw APIError(-1, QStringLiteral("\"%1\" is not a wallpaper id").arg(id));
    // GCC 12 destroys temporaries of a co_await expression twice: every awaited value is a
    // named local here.
    if (const auto running = m_inFlight.value(slug)) {
        // A second call for the same slug, even with another id, waits for the first call's
        // finished signal and takes its folder or exception.
        auto finished = qCoro(running.get(), &PendingDownload::finished);
        co_await finished;
        co_return running->result();
    }

    const auto pending = std::make_shared<PendingDownload>();
    // Registered before the first suspension so calls that arrive meanwhile find it.
    m_inFlight.insert(slug, pending);
    QPointer self(this);
    // The id is one path segment whatever it holds: a "/" must not lead elsewhere on the site.
    QUrl address = AppConfig::API::url(QStringLiteral("api/download/"));
    // FullyEncoded keeps the base path's own escapes; e.g. id "a/b" is appended as "a%2Fb".
    address.setPath(address.path(QUrl::FullyEncoded) + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                    QUrl::TolerantMode);
    // The failure is stored rather than thrown so the entry is removed and waiters are woken
    // first; this caller then rethrows it through result().
    try {
        auto download = performDownload(address, id, slug);
        pending->folder = co_await download;
    } catch (...) {
        pending->error = std::current_exception();
    }
    // Waiters hold their own shared pointer, so the entry outlives its removal; removing it before
    // finished means any later call starts a new download.
    if (self)
        m_inFlight.remove(slug);
    emit pending->finished();
    co_return pending->result();
}

QCoro::Task<QUrl> DownloadService::performDownload(QUrl address, QString key, QString slug)
{
    // key is the wallpaper id from downloadWallpaper; the folder is made before the sign-in check,
    // so it exists even when the request is refused.
    const QString folder = m_wallpapersDirectory + u'/' + slug;
    makeFolder(folder);
    setProgress(key, 0.0);

    QNetworkRequest request(address);
    request.setTransferTimeout(int(std::chrono::milliseconds(requestTimeout).count()));
    if (!m_auth.isSignedIn()) {
        setProgress(key, std::nullopt);
        // The 0.0 entry set above is removed first, so a refused download leaves no progress.
        throw APIError(401, APIError::notSignedIn);
    }
    QPointer self(this);
    // Held as a local reference so the calls after the suspension below do not go through this.
    const RequestAuthorizer &auth = m_auth;
    co_await auth.refreshIfExpired();
    if (!self)
        throw TransportError(QNetworkReply::OperationCanceledError, QStringLiteral("The request was cancelled."));
    auth.attachAuth(request);

    // Progress callbacks check the QPointer, so updates after the service is destroyed are
    // dropped.
    auto sink = [self, key](double fraction) {
        if (self)
            self->setProgress(key, fraction);
    };
    sink(0.0);

    const QString archive = folder + u'/' + archiveName;
    // Copied by value so the worker thread never reads the service.
    const ExtractionLimits limits = m_limits;
    try {
        ZIPDownloader downloader(m_network, archive, sink, m_timeouts);
        auto transfer = downloader.run(request);
        co_await transfer;
        QFuture<std::exception_ptr> unpacking = unzip(archive, folder, limits);
        // The worker's failure travels back as an exception_ptr and is rethrown here so the catch
        // below clears progress.
        if (const std::exception_ptr unpackError = co_await unpacking)
            std::rethrow_exception(unpackError);
    } catch (...) {
        if (self)
            self->setProgress(key, std::nullopt);
        throw;
    }
    // Reached only on success; a failed download leaves the archive in the folder.
    QFile::remove(archive);
    if (self)
        self->setProgress(key, std::nullopt);
    co_return QUrl::fromLocalFile(folder);
}

QFuture<std::exception_ptr> DownloadService::unzip(const QString &archive, const QString &folder,
                                                   ExtractionLimits limits)
{
    return QtConcurrent::run([archive, folder, limits]() -> std::exception_ptr {
        try {
            ArchiveExtractor(limits).extract(archive, folder);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
}

QCoro::Task<qint64> DownloadService::cacheSizeBytes() const
{
    QFuture<qint64> total = QtConcurrent::run([root = m_wallpapersDirectory] {
        qint64 total = 0;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            total += it.fileInfo().size();
        }
        return total;
    });
    co_return co_await total;
}

void DownloadService::purgeCache()
{
    // The removal's result is not checked; only failing to make the folder again throws.
    QDir(m_wallpapersDirectory).removeRecursively();
    makeFolder(m_wallpapersDirectory);
}

void DownloadService::setProgress(const QString &key, std::optional<double> fraction)
{
    // progressChanged is emitted on every call, even when the value is unchanged.
    if (fraction)
        m_progress.insert(key, *fraction);
    else
        m_progress.remove(key);
    emit progressChanged();
}

#include "DownloadService.moc"
