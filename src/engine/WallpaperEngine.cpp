/*
 * Carries out wallpaper applies: setThisSpace sets each display through the platform, while
 * setAllSpaces picks one of three routes: a rewrite of the store index, a workspace pictures
 * writer, or fallBackToPublicAPI, which runs setThisSpace and reports why the wider write was not
 * used. Before a store or workspace write, makeBackup saves what will be replaced under a
 * timestamped name in the backup folder and prunes older ones. latestBackupURL and
 * restorePreviousAllSpaces read those names back to undo the newest apply. The store route
 * restarts the agent after each write and rereads the index on a fixed schedule to confirm the
 * change held.
 */
#include "WallpaperEngine.h"

#include "EngineLog.h"
#include "MacOSCompatibilityTable.h"
#include "StoreFileError.h"
#include "WallpaperError.h"
#include "WorkspacePicturesWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace std::chrono_literals;

// Copies of the wallpaper store index, and the values a workspace pictures writer replaced.
struct BackupKind
{
    // Every name of a kind starts with prefix and ends with suffix; isBackupOf relies on both, and
    // backupTime reads the timestamp between them.
    QString prefix;
    QString suffix;
};

namespace {

// The agent may write its own state back after a restart: check three times before giving up.
constexpr std::array verificationSchedule{350ms, 750ms, 1400ms};

// A backup name that already exists is never overwritten: the next free millisecond keeps the
// names in creation order.
constexpr int backupNameAttempts = 1000;
// Fixed width and zero-padded, so within one kind the string order of names matches time order.
const QString backupTimestampPattern = QStringLiteral("yyyyMMdd-HHmmss-zzz");

// The two prefixes differ, so names of different kinds cannot be ordered as strings; code that
// orders across kinds parses the times instead.
const BackupKind indexBackups{QStringLiteral("Index-"), QStringLiteral(".plist.bak")};
const BackupKind workspaceBackups{QStringLiteral("Workspaces-"), QStringLiteral(".bak")};
// Where a workspace backup is written before it is linked into place.
const QString workspaceBackupTemporary = QStringLiteral(".Workspaces-");

// A URL that is not a file URL falls back to its path component.
QString localPath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

// Both sides of the comparison in storeReflects pass through here, so dot segments and doubled
// slashes do not cause a mismatch: /a/./b/../c.jpg becomes /a/c.jpg.
QUrl standardized(const QUrl &url)
{
    if (url.isLocalFile())
        return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
    return url.adjusted(QUrl::NormalizePathSegments);
}

// Formatted in UTC with the C locale, so the same instant gives the same name whatever the local
// time zone or language.
QString backupFileName(const BackupKind &kind, const QDateTime &time)
{
    return kind.prefix + QLocale::c().toString(time.toUTC(), backupTimestampPattern) + kind.suffix;
}

// Matches by name only: a stray file with the right prefix and suffix counts too, and backupTime
// then returns an invalid time for it.
bool isBackupOf(const BackupKind &kind, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(kind.prefix) && name.endsWith(kind.suffix);
}

// The time in a backup's name; invalid for a name this engine did not make.
QDateTime backupTime(const BackupKind &kind, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // The text between prefix and suffix; toDateTime yields an invalid time when it does not fit
    // the pattern.
    QDateTime time = QLocale::c().toDateTime(
        name.mid(kind.prefix.size(), name.size() - kind.prefix.size() - kind.suffix.size()), backupTimestampPattern);
    // The name was written in UTC, so the parsed time is marked UTC before it is compared with
    // clock readings.
    time.setTimeSpec(Qt::UTC);
    return time;
}

void createFolder(const QString &folder)
{
    // mkpath also succeeds when the folder already exists, so calling this before every backup is
    // harmless.
    if (!QDir().mkpath(folder))
        throw StoreFileError(QStringLiteral("%1: could not create the backup folder").arg(folder));
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

}

WallpaperEngine::WallpaperEngine(WallpaperStore store, WallpaperPlatform &platform, QString backupDirectory,
                                 Clock clock)
    : m_store(std::move(store))
    , m_platform(platform)
    , m_backupDirectory(std::move(backupDirectory))
    , m_clock(std::move(clock))
{
}

QString WallpaperEngine::defaultBackupDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Zarnova/Backups");
}

ThisSpaceResult WallpaperEngine::setThisSpace(const QUrl &imageFileURL)
{
    const QString path = localPath(imageFileURL);
    // Checked up front so a missing file gives one clear message instead of one failure per
    // display.
    if (!QFileInfo::exists(path))
        throw WallpaperError::applyFailed(QStringLiteral("image file missing at ") + path);
    const QList<Display> displays = m_platform.displays();
    if (displays.isEmpty())
        throw WallpaperError::applyFailed(QStringLiteral("no displays (not connected to the window server)"));

    ThisSpaceResult result;
    // Every display is tried even after one fails, and failures are numbered from 1 in screen-list
    // order. With two displays where only the second fails, appliedDisplays is 1 and the failure
    // text starts with "display 2".
    for (qsizetype i = 0; i < displays.size(); ++i) {
        if (const std::optional<QString> failure = m_platform.setDesktopImage(displays[i], path))
            result.failures.append(QStringLiteral("display %1: %2").arg(QString::number(i + 1), *failure));
        else
            ++result.appliedDisplays;
    }
    const QString joined = result.failures.join(QStringLiteral("; "));
    // Only a total failure throws; a partial one is logged and returned so callers can report it.
    if (result.appliedDisplays == 0)
        throw WallpaperError::applyFailed(joined);
    if (!result.failures.isEmpty())
        qCCritical(EngineLog::engine, "setThisSpace partial: %ld applied, failed → %s", long(result.appliedDisplays),
                   qUtf8Printable(joined));
    return result;
}

AllSpacesOutcome WallpaperEngine::setAllSpaces(const QUrl &imageFileURL)
{
    const QString path = localPath(imageFileURL);
    if (!QFileInfo::exists(path))
        return AllSpacesOutcome::failed(QStringLiteral("image file missing at ") + path);

    // Route order: the platform's store support comes first. Where that is missing, either the
    // workspace writer or the per-display fallback is used. A supported store is still checked
    // against the compatibility table when a version is known.
    const WallpaperWriterSupport support = m_platform.storeWriterSupport(m_store.indexURL());
    if (!support.isSupported()) {
        if (WorkspacePicturesWriter *writer = m_platform.workspacePicturesWriter())
            return setEveryWorkspace(*writer, imageFileURL);
        return fallBackToPublicAPI(imageFileURL, support.reason);
    }
    // When no version is reported, storeWriterSupport alone has decided.
    if (const std::optional<OperatingSystemVersion> version = m_platform.systemVersion()) {
        const WallpaperWriterSupport evaluation = MacOSCompatibilityTable::evaluate(*version);
        if (!evaluation.isSupported())
            return fallBackToPublicAPI(imageFileURL, evaluation.reason);
        // An unverified major still proceeds, relying on the format checks in
        // rewriteStoreAndVerify and the read-back.
        if (!MacOSCompatibilityTable::isHandsOnVerified(*version))
            qCWarning(EngineLog::engine,
                      "store writer running on an unverified macOS major (%s) — relying on probe + verify",
                      qUtf8Printable(m_platform.systemVersionString()));
    }

    // Any exception from the backup, read, write or restart becomes a fallback that carries its
    // text, so this path never throws out of setAllSpaces.
    try {
        if (rewriteStoreAndVerify(imageFileURL))
            return AllSpacesOutcome::appliedAllSpaces();
    } catch (const std::exception &error) {
        const QString text = errorText(error);
        qCCritical(EngineLog::engine, "all-spaces store write failed: %s", qUtf8Printable(text));
        return fallBackToPublicAPI(imageFileURL, QStringLiteral("store write failed: ") + text);
    }
    // Reached when both attempts wrote the index but the reread never showed the image.
    return fallBackToPublicAPI(imageFileURL,
                               QStringLiteral("the wallpaper system didn't keep the change after two attempts"));
}

bool WallpaperEngine::rewriteStoreAndVerify(const QUrl &imageFileURL)
{
    // One backup per apply, before the first write, so it always holds the state before this apply.
    backupIndexStore();
    // Each attempt rereads the index, since the agent may have replaced it with its own state
    // after the previous restart.
    for (long attempt = 1; attempt <= 2; ++attempt) {
        const PlistPtr root = m_store.read();
        // A tree with none of the known top-level keys is refused before anything is written.
        if (!WallpaperStore::looksLikeKnownStore(root.get()))
            throw WallpaperError::unexpectedStoreFormat(
                QStringLiteral("unrecognized top-level keys ")
                + WallpaperStore::keyList(WallpaperStore::rootKeys(root.get())));
        const int count = WallpaperStore::rewriteAllDesktops(imageFileURL, root.get(), m_clock());
        // With zero nodes rewritten the write could not change any picture, so it is refused
        // instead of being reported as applied.
        if (count == 0)
            throw WallpaperError::unexpectedStoreFormat(
                QStringLiteral("no Desktop nodes found (top-level keys: ")
                + WallpaperStore::keyList(WallpaperStore::rootKeys(root.get())) + u')');
        m_store.write(root.get());
        // The agent is restarted so it reloads the index; verification then waits on the schedule
        // before each reread.
        restartWallpaperAgent();
        if (verifyStoreReflects(imageFileURL)) {
            qCInfo(EngineLog::engine, "all-spaces applied and verified (%ld desktop nodes, attempt %ld)", long(count),
                   attempt);
            return true;
        }
        qCCritical(EngineLog::engine,
                   "all-spaces write did not verify on attempt %ld — the agent may have rewritten the store", attempt);
    }
    return false;
}

AllSpacesOutcome WallpaperEngine::setEveryWorkspace(WorkspacePicturesWriter &writer, const QUrl &imageFileURL)
{
    const WallpaperWriterSupport support = writer.support();
    if (!support.isSupported())
        return fallBackToPublicAPI(imageFileURL, support.reason);
    // Made absolute so the write and its read-back compare the same path however the URL was
    // given.
    const QString file = QFileInfo(localPath(imageFileURL)).absoluteFilePath();
    const QList<Display> displays = m_platform.displays();
    try {
        // Saved before the first write, so undo puts back what this apply replaced.
        const QByteArray saved = writer.savedValues(displays);
        makeBackup(workspaceBackups, [&](const QString &target) -> std::optional<QString> {
            // Written aside and linked into place: undo never finds a backup cut short by a crash,
            // and a name already taken is never replaced.
            QTemporaryFile backup(QFileInfo(target).path() + u'/' + workspaceBackupTemporary + QStringLiteral("XXXXXX"));
            // A short write or a failed flush aborts before linking, so no partial record ever
            // gets a backup name.
            if (!backup.open() || backup.write(saved) != saved.size() || !backup.flush())
                return target + QStringLiteral(": ") + backup.errorString();
            // link fails when the target name exists, so no backup is replaced; the temporary name
            // is removed when backup goes out of scope, leaving the target as the only name.
            if (::link(QFile::encodeName(backup.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
                return target + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
            return std::nullopt;
        });
        // Reached only after the backup exists; a failure in savedValues or makeBackup throws
        // before anything is written.
        const int count = writer.write(displays, file);
        // A write that returned but is not read back everywhere counts as not kept.
        if (writer.shows(displays, file)) {
            qCInfo(EngineLog::engine, "all-spaces applied and verified (%ld workspaces)", long(count));
            return AllSpacesOutcome::appliedAllSpaces();
        }
        qCCritical(EngineLog::engine, "all-spaces workspace write did not verify — the desktop changed it back");
        return fallBackToPublicAPI(imageFileURL, QStringLiteral("the desktop didn't keep the change"));
    } catch (const std::exception &error) {
        const QString text = errorText(error);
        qCCritical(EngineLog::engine, "all-spaces workspace write failed: %s", qUtf8Printable(text));
        return fallBackToPublicAPI(imageFileURL, QStringLiteral("workspace write failed: ") + text);
    }
}

bool WallpaperEngine::verifyStoreReflects(const QUrl &imageFileURL)
{
    const QUrl target = standardized(imageFileURL);
    // Sleeps before each check, so the rereads happen about 350, 1100 and 2500 ms after the
    // restart; the first match ends the wait.
    for (const auto delay : verificationSchedule) {
        m_platform.sleep(delay);
        if (storeReflects(target))
            return true;
    }
    return false;
}

bool WallpaperEngine::storeReflects(const QUrl &target) const
{
    PlistPtr root;
    try {
        // A read that throws counts as not reflected, so a later scheduled check can still
        // succeed.
        root = m_store.read();
    } catch (const std::exception &) {
        return false;
    }
    bool any = false;
    for (const std::optional<QUrl> &url : WallpaperStore::desktopImageURLs(root.get())) {
        // Nodes whose configuration cannot be decoded are skipped, not counted against the match.
        if (!url)
            continue;
        // Any readable node that names another image fails the check at once.
        if (standardized(*url) != target)
            return false;
        any = true;
    }
    // False when no node was readable, so an index with no decodable Desktop node never verifies.
    return any;
}

AllSpacesOutcome WallpaperEngine::fallBackToPublicAPI(const QUrl &imageFileURL, const QString &reason)
{
    try {
        const ThisSpaceResult result = setThisSpace(imageFileURL);
        // A partial result still counts as a fallback, with the failure count added: reason X with
        // one failed display becomes "X; 1 display(s) failed".
        if (result.isPartial())
            return AllSpacesOutcome::fellBackToPublicAPI(
                QStringLiteral("%1; %2 display(s) failed").arg(reason, QString::number(result.failures.size())));
        return AllSpacesOutcome::fellBackToPublicAPI(reason);
    } catch (const std::exception &error) {
        // Both reasons are kept, so the outcome tells why the wider write was skipped and why the
        // fallback failed too.
        return AllSpacesOutcome::failed(reason + QStringLiteral("; public-API fallback also failed: ")
                                        + errorText(error));
    }
}

void WallpaperEngine::backupIndexStore()
{
    createFolder(m_backupDirectory);
    // With no index there is nothing to save, but the folder has still been created.
    if (!m_store.exists())
        return;
    makeBackup(indexBackups, [&](const QString &target) -> std::optional<QString> {
        QFile index(m_store.indexURL());
        // QFile::copy writes to a temporary file and renames it without replacing an existing one.
        if (index.copy(target))
            return std::nullopt;
        return QStringLiteral("%1 → %2: %3").arg(m_store.indexURL(), target, index.errorString());
    });
}

void WallpaperEngine::makeBackup(const BackupKind &kind,
                                 const std::function<std::optional<QString>(const QString &target)> &create)
{
    createFolder(m_backupDirectory);
    // Names must sort in creation order, across both kinds, or a clock set back would make undo
    // pick an older state and pruning delete the backup just made.
    QDateTime time = m_clock().toUTC();
    // Starts from the clock and moves past the newest backup of either kind. If the clock reads
    // 10:00:00.000 but an index backup is named 10:00:05.000, the new name uses 10:00:05.001.
    for (const BackupKind *existingKind : {&indexBackups, &workspaceBackups}) {
        const QStringList existing = timestampedBackupsNewestFirst(*existingKind);
        // Names that do not parse give an invalid time and are ignored here.
        if (const QDateTime newest = existing.isEmpty() ? QDateTime() : backupTime(*existingKind, existing.first());
            newest.isValid() && newest >= time)
            time = newest.addMSecs(1);
    }
    // Each taken name advances the time by one millisecond; after backupNameAttempts names the
    // folder is treated as full.
    for (int i = 0; i < backupNameAttempts; ++i, time = time.addMSecs(1)) {
        const QString target = m_backupDirectory + u'/' + backupFileName(kind, time);
        if (QFileInfo::exists(target))
            continue;
        // create returns nullopt on success, or its error text.
        const std::optional<QString> failure = create(target);
        if (!failure) {
            // Pruning runs only after a successful backup, so a failing apply never deletes older
            // ones.
            pruneBackups(kind);
            return;
        }
        // A failed create whose target now exists means another writer took the name in between,
        // so the loop moves on to the next millisecond instead of failing.
        if (!QFileInfo::exists(target))
            throw StoreFileError(*failure);
    }
    throw StoreFileError(QStringLiteral("%1: no free backup name").arg(m_backupDirectory));
}

QStringList WallpaperEngine::timestampedBackupsNewestFirst(const BackupKind &kind) const
{
    // Hidden and system files are listed too, so no backup is missed whatever its attributes.
    QStringList names = QDir(m_backupDirectory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf([&](const QString &name) { return !isBackupOf(kind, name); });
    // Plain string order, newest first; this works because names of one kind share a prefix and a
    // fixed-width timestamp.
    std::sort(names.begin(), names.end(), std::greater<>());
    for (QString &name : names)
        name.prepend(m_backupDirectory + u'/');
    return names;
}

void WallpaperEngine::pruneBackups(const BackupKind &kind)
{
    const QStringList backups = timestampedBackupsNewestFirst(kind);
    // Keeps only the maxBackups newest of this kind. With 12 index backups, those at positions 10
    // and 11 are removed, and workspace backups are untouched.
    for (qsizetype i = maxBackups; i < backups.size(); ++i)
        QFile::remove(backups[i]);
    // What a crash between writing a workspace backup and linking it left behind.
    const QDir folder(m_backupDirectory);
    for (const QString &name : folder.entryList({workspaceBackupTemporary + u'*'}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

std::optional<QString> WallpaperEngine::latestBackupURL() const
{
    // The newest of either kind: the state before the most recent all-Spaces write.
    const QStringList indexes = timestampedBackupsNewestFirst(indexBackups);
    const QStringList workspaces = timestampedBackupsNewestFirst(workspaceBackups);
    // A workspace backup wins only when strictly newer; makeBackup names each backup after the
    // newest of both kinds, so this engine's own backups never share a time.
    if (!workspaces.isEmpty()
        && (indexes.isEmpty()
            || backupTime(workspaceBackups, workspaces.first()) > backupTime(indexBackups, indexes.first())))
        return workspaces.first();
    if (!indexes.isEmpty())
        return indexes.first();
    // An untimestamped Index.plist.bak is used only when no timestamped backup of either kind
    // exists; isBackupOf does not match it, so pruning never removes it.
    const QString lastResort = m_backupDirectory + QStringLiteral("/Index.plist.bak");
    if (QFileInfo::exists(lastResort))
        return lastResort;
    return std::nullopt;
}

void WallpaperEngine::restorePreviousAllSpaces()
{
    const std::optional<QString> backup = latestBackupURL();
    if (!backup)
        throw WallpaperError::applyFailed(QStringLiteral("no wallpaper-store backup to restore"));
    // The backup is read in full before anything changes, so an unreadable backup leaves the
    // current state as it is.
    QFile file(*backup);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreFileError(QStringLiteral("%1: %2").arg(*backup, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StoreFileError(QStringLiteral("%1: %2").arg(*backup, file.errorString()));
    // The kind is decided by the file name alone, which is why the two kinds need different
    // prefixes.
    if (isBackupOf(workspaceBackups, *backup)) {
        WorkspacePicturesWriter *writer = m_platform.workspacePicturesWriter();
        if (!writer)
            throw WallpaperError::applyFailed(
                QStringLiteral("the latest backup holds workspace pictures this desktop does not keep"));
        writer->restore(bytes);
        return;
    }
    // The index backup is written back byte for byte without parsing, and then the agent is
    // restarted to load it.
    m_store.writeBytes(bytes);
    restartWallpaperAgent();
}

QList<QUrl> WallpaperEngine::currentThisSpaceURLs() const
{
    QList<QUrl> urls;
    // Displays whose picture cannot be told are skipped, so the list can be shorter than the
    // display list and its positions need not match displays.
    for (const Display &display : m_platform.displays()) {
        if (const std::optional<QString> image = m_platform.desktopImage(display))
            urls.append(QUrl::fromLocalFile(*image));
    }
    return urls;
}

void WallpaperEngine::restartWallpaperAgent()
{
    const ProcessResult result =
        m_platform.run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("WallpaperAgent")});
    if (!result.launched)
        throw WallpaperError::applyFailed(QStringLiteral("killall WallpaperAgent: ") + result.launchError);
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    // Output that is not valid UTF-8 is discarded, so it can neither match the no-process texts
    // nor appear in the error.
    QString errorOutput = decoder(result.standardError);
    if (decoder.hasError())
        errorOutput.clear();
    if (result.exitStatus == 0)
        return;
    // "No matching process" on one system, "WallpaperAgent: no process found" from psmisc: no agent ran.
    if (result.exitStatus == 1
        && (errorOutput.contains(QStringLiteral("No matching process"))
            || errorOutput.contains(QStringLiteral("no process found"))))
        return;
    // Any other exit status, or exit 1 with other output, is a failure carrying the trimmed error
    // output.
    throw WallpaperError::applyFailed(
        QStringLiteral("killall WallpaperAgent exited %1: %2").arg(QString::number(result.exitStatus), errorOutput.trimmed()));
}
