/*
 * Changes the desktop picture and reports each attempt as one line of text in lastOutcome, never
 * as an exception. downloadAndSet fetches the wallpaper's originals unless they are already on
 * disk, then passes both cached orientations to setWallpaper. setWallpaper picks one orientation
 * by the main screen's shape and runs the engine on a worker thread, for this Space or for all
 * Spaces. Download failures become user-facing sentences chosen by HTTP status, network error code
 * or archive reason. The Running guard counts overlapping operations for isApplying, and canUndo
 * is read again from the engine's latest backup after each apply or undo.
 */
#include "WallpaperController.h"

#include "APIError.h"
#include "ArchiveError.h"
#include "DownloadService.h"
#include "Log.h"
#include "TransportError.h"
#include "WallpaperEngine.h"

#include <QCoroFuture>
#include <QJsonValue>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>

namespace {

const QString noImage = QStringLiteral(
    "The download finished but no image was found inside. Remove downloaded originals in Settings → Storage and try again.");
const QString connectionProblem = QStringLiteral("Download failed — check your internet connection and try again.");

struct StatusText {
    int status;
    const char *text;
};
// Matched by exact status in friendlyDownloadFailure; any other status gets a generic sentence
// that names the number.
const std::array statusTexts{
    StatusText{404, "That download isn't available right now — please contact support."},
    StatusText{403, "This account doesn't own this wallpaper (or the subscription that unlocks it)."},
    StatusText{401, "Your session expired — sign in again to download this wallpaper."},
};

// Qt's errors for being offline, losing the connection, timing out and not reaching the host.
const std::array connectionErrors{
    QNetworkReply::TemporaryNetworkFailureError, QNetworkReply::NetworkSessionFailedError,
    QNetworkReply::HostNotFoundError,            QNetworkReply::RemoteHostClosedError,
    QNetworkReply::TimeoutError,                 QNetworkReply::ConnectionRefusedError,
};

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The engine's errors as text: an exception must not cross the thread.
QString thisSpaceOutcome(WallpaperEngine &engine, const QUrl &file)
{
    try {
        // A partial result names both counts: for example, 2 displays applied and 1 failure give
        // "Set for This Space on 2 display(s); 1 display(s) failed."
        const ThisSpaceResult result = engine.setThisSpace(file);
        return result.isPartial() ? QStringLiteral("Set for This Space on %1 display(s); %2 display(s) failed.")
                                        .arg(result.appliedDisplays)
                                        .arg(result.failures.size())
                                  : QStringLiteral("Set for This Space.");
    } catch (const std::exception &error) {
        qCCritical(Log::app, "this-space apply failed: %s", error.what());
        return QStringLiteral("Couldn't set wallpaper: ") + describe(error);
    }
}

}

// A counter guard that lives in a coroutine frame; that frame can outlive the controller, so the
// QPointer lets the destructor skip the decrement once the controller is gone.
class WallpaperController::Running
{
public:
    explicit Running(WallpaperController *controller) : m_controller(controller)
    {
        // Post-increment, so the signal fires only when the count goes from 0 to 1, and the
        // destructor fires it only when the count returns to 0.
        if (m_controller->m_running++ == 0)
            emit m_controller->isApplyingChanged();
    }
    ~Running()
    {
        if (m_controller && --m_controller->m_running == 0)
            emit m_controller->isApplyingChanged();
    }

private:
    QPointer<WallpaperController> m_controller;
};

WallpaperController::WallpaperController(DownloadService &downloads, std::unique_ptr<WallpaperEngine> engine,
                                         MainScreenSize mainScreenSize, std::unique_ptr<QSettings> settings,
                                         QObject *parent)
    : QObject(parent)
    , m_downloads(downloads)
    , m_engine(std::move(engine))
    , m_mainScreenSize(std::move(mainScreenSize))
    , m_settings(std::move(settings))
{
    const QString stored = m_settings->value(scopeKey, toRaw(Scope::thisSpace)).toString();
    // Any stored text other than the allSpaces name, including an unknown value, means thisSpace.
    m_scope = stored == toRaw(Scope::allSpaces) ? Scope::allSpaces : Scope::thisSpace;
    // Picks up a backup left by an earlier run, so undo is offered right after start-up.
    m_canUndo = m_engine->latestBackupURL().has_value();
}

WallpaperController::~WallpaperController() = default;

void WallpaperController::setScope(Scope scope)
{
    // Stored even when unchanged; only a real change signals.
    m_settings->setValue(scopeKey, toRaw(scope));
    if (scope == m_scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

QCoro::Task<> WallpaperController::downloadAndSet(QString wallpaperId, QString slug)
{
    // Held across every await, including the nested setWallpaper with its own guard, so isApplying
    // stays true for the whole operation without a second signal.
    Running running(this);
    QPointer self(this);
    if (!m_downloads.isDownloaded(slug)) {
        // The exception is kept and handled after the catch, so the destruction check runs before
        // anything touches the controller; friendlyDownloadFailure then rethrows it to pick a
        // sentence by type.
        std::exception_ptr failure;
        try {
            // GCC 12 destroys temporaries of a co_await expression twice: await a named task.
            auto download = m_downloads.downloadWallpaper(wallpaperId, slug);
            co_await download;
        } catch (const std::exception &error) {
            qCCritical(Log::downloads, "download for %s failed: %s", qUtf8Printable(slug), error.what());
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            setLastOutcome(friendlyDownloadFailure(failure));
            co_return;
        }
    }
    // Either orientation may be missing from the cache; setWallpaper reports when both are.
    auto apply = setWallpaper(m_downloads.cachedImage(slug, Orientation::landscape),
                              m_downloads.cachedImage(slug, Orientation::portrait));
    co_await apply;
}

QCoro::Task<> WallpaperController::setWallpaper(std::optional<QUrl> landscape, std::optional<QUrl> portrait)
{
    Running running(this);
    const std::optional<QUrl> image = pickOrientation(landscape, portrait);
    if (!image) {
        setLastOutcome(noImage);
        co_return;
    }

    // Desktop programs and bus calls run on a worker thread: a desktop that hangs never stops the
    // window painting, and its time-out ends in an outcome the user reads.
    QPointer self(this);
    // Each lambda copies the shared engine pointer, so the engine stays alive for the worker even
    // if the controller is destroyed mid-apply. The worker returns only text.
    QFuture<QString> applying = m_scope == Scope::allSpaces
        ? QtConcurrent::run([engine = m_engine, file = *image] { return engine->setAllSpaces(file).description(); })
        : QtConcurrent::run([engine = m_engine, file = *image] { return thisSpaceOutcome(*engine, file); });
    // Awaiting the future suspends this coroutine without blocking the event loop.
    const QString outcome = co_await applying;
    if (!self)
        co_return;
    setLastOutcome(outcome);
    // A set for all Spaces can create a backup, so undo availability is read again here.
    refreshCanUndo();
}

QCoro::Task<> WallpaperController::surpriseMe(QList<Wallpaper> wallpapers)
{
    if (wallpapers.isEmpty()) {
        setLastOutcome(QStringLiteral("No wallpapers available to shuffle yet."));
        co_return;
    }
    // bounded(n) returns an index from 0 to n - 1, so any entry can be picked and the list never
    // overruns.
    const Wallpaper pick = wallpapers.at(QRandomGenerator::global()->bounded(wallpapers.size()));
    auto apply = downloadAndSet(pick.id, pick.slug);
    co_await apply;
}

QCoro::Task<> WallpaperController::setPreviousWallpaper()
{
    Running running(this);
    QPointer self(this);
    // The engine's errors as text: an exception must not cross the thread.
    QFuture<std::optional<QString>> restoring = QtConcurrent::run([engine = m_engine]() -> std::optional<QString> {
        // Only a set for every workspace leaves a backup: before one there is nothing to restore.
        if (!engine->latestBackupURL())
            return QStringLiteral("there is no earlier wallpaper to go back to yet.");
        try {
            engine->restorePreviousAllSpaces();
            return std::nullopt;
        } catch (const std::exception &error) {
            return describe(error);
        }
    });
    // A failure comes back as text: "there is no earlier wallpaper to go back to yet." becomes
    // "Couldn't undo: there is no earlier wallpaper to go back to yet."
    const std::optional<QString> failure = co_await restoring;
    if (!self)
        co_return;
    if (failure) {
        qCCritical(Log::app, "undo failed: %s", qUtf8Printable(*failure));
        setLastOutcome(QStringLiteral("Couldn't undo: ") + *failure);
    } else {
        setLastOutcome(QStringLiteral("Restored the previous wallpaper."));
    }
    // After an undo the engine may have no backup left, so canUndo can turn false here.
    refreshCanUndo();
}

void WallpaperController::startDownloadAndSet(QString wallpaperId, QString slug)
{
    // The task is dropped; the outcome reaches the screens through lastOutcome and isApplying.
    downloadAndSet(std::move(wallpaperId), std::move(slug));
}

void WallpaperController::startSurpriseMe(QVariantList records)
{
    QList<Wallpaper> wallpapers;
    for (const QVariant &record : records) {
        // Records that do not parse are skipped; if none parse, surpriseMe reports that there is
        // nothing to shuffle.
        if (std::optional<Wallpaper> wallpaper = Wallpaper::fromJson(QJsonValue::fromVariant(record)))
            wallpapers.append(*wallpaper);
    }
    surpriseMe(std::move(wallpapers));
}

void WallpaperController::startSetPreviousWallpaper()
{
    setPreviousWallpaper();
}

QString WallpaperController::friendlyDownloadFailure(const std::exception_ptr &error)
{
    try {
        // Rethrown so the handlers below can pick a sentence by the exception's type; they are
        // tried in order, so the general ones see only what the earlier ones did not catch.
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        const auto known = std::find_if(statusTexts.begin(), statusTexts.end(),
                                        [&](const StatusText &entry) { return entry.status == apiError.status(); });
        if (known != statusTexts.end())
            return QString::fromUtf8(known->text);
        return QStringLiteral("Download failed (HTTP %1). Please try again.").arg(apiError.status());
    } catch (const TransportError &transport) {
        // For example, a time-out or an unknown host gives the fixed connection sentence, while
        // any other transport code shows the transport's own description.
        if (std::find(connectionErrors.begin(), connectionErrors.end(), transport.code()) != connectionErrors.end())
            return connectionProblem;
        return QStringLiteral("Download failed: ") + transport.description();
    } catch (const ArchiveError &archive) {
        // A full or read-only disk is worth naming; a bad archive is the domain's one sentence.
        return QStringLiteral("Download failed: ")
            + (archive.systemReason().isEmpty() ? archive.description() : archive.systemReason());
    } catch (const std::exception &other) {
        return QStringLiteral("Download failed: ") + describe(other);
    } catch (...) {
        return QStringLiteral("Download failed: unknown error");
    }
}

std::optional<QUrl> WallpaperController::pickOrientation(const std::optional<QUrl> &landscape,
                                                         const std::optional<QUrl> &portrait) const
{
    // With no callback or no screen, landscape is preferred. A 1080×1920 screen prefers portrait;
    // a square screen counts as landscape. Each branch falls back to the other file when its first
    // choice is missing.
    const std::optional<QSizeF> screen = m_mainScreenSize ? m_mainScreenSize() : std::nullopt;
    if (screen && screen->height() > screen->width())
        return portrait ? portrait : landscape;
    return landscape ? landscape : portrait;
}

void WallpaperController::setLastOutcome(const QString &text)
{
    // Signals even when the text is unchanged, so a repeated message is still shown again.
    m_lastOutcome = text;
    emit lastOutcomeChanged();
}

void WallpaperController::refreshCanUndo()
{
    // The engine is the only source of truth for undo, so this is read from it rather than
    // tracked.
    const bool canUndo = m_engine->latestBackupURL().has_value();
    if (canUndo == m_canUndo)
        return;
    m_canUndo = canUndo;
    emit canUndoChanged();
}
