#include "ArchiveExtractor.h"

#include "ArchiveError.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Reason = ArchiveError::Reason;

struct ArchiveDeleter {
    void operator()(archive *a) const { archive_read_free(a); }
};

struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A write the disk refused, with the system's reason (from errno).
ArchiveError writeFailure(const QString &path)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    return ArchiveError(ArchiveError::Reason::writeFailed, path + QStringLiteral(": ") + reason, reason);
}

QString archiveMessage(archive *a)
{
    const char *message = archive_error_string(a);
    return message ? QString::fromUtf8(message) : QStringLiteral("unknown archive error");
}

// The entry's path relative to the target, or a refusal: nothing absolute, no "..", no empty
// or unreadable name. "." and doubled slashes carry no meaning and are dropped.
QString safeRelativePath(archive_entry *entry)
{
    const char *raw = archive_entry_pathname_utf8(entry);
    if (!raw)
        raw = archive_entry_pathname(entry);
    if (!raw || !*raw)
        throw ArchiveError(Reason::unsafeEntry, QStringLiteral("an entry has no readable name"));
    const QString name = QString::fromUtf8(raw);
    if (name.startsWith(u'/'))
        throw ArchiveError(Reason::unsafeEntry, QStringLiteral("absolute path: ") + name);
    QStringList parts;
    for (const QString &part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".."))
            throw ArchiveError(Reason::unsafeEntry, QStringLiteral("path leaves the folder: ") + name);
        if (part != QStringLiteral("."))
            parts << part;
    }
    if (parts.isEmpty())
        throw ArchiveError(Reason::unsafeEntry, QStringLiteral("an entry names no file: ") + name);
    return parts.join(u'/');
}

class Unpacker
{
public:
    Unpacker(const QString &staging, qint64 budget) : m_staging(staging), m_budget(budget) {}

    void unpack(archive *a)
    {
        archive_entry *entry = nullptr;
        for (;;) {
            const int status = archive_read_next_header(a, &entry);
            if (status == ARCHIVE_EOF)
                return;
            if (status < ARCHIVE_WARN)
                throw ArchiveError(Reason::unreadable, archiveMessage(a));
            const QString relative = safeRelativePath(entry);
            // Links and special files are never needed for a picture and could point anywhere.
            if (archive_entry_hardlink(entry))
                continue;
            const mode_t type = archive_entry_filetype(entry);
            if (type == AE_IFDIR)
                makeFolder(relative);
            else if (type == AE_IFREG)
                writeFile(a, entry, relative);
        }
    }

private:
    void makeFolder(const QString &relative)
    {
        // Joined by hand: QDir takes a name starting with ':' for a resource path and would make
        // it relative to the working directory, outside the staging folder.
        if (!QDir().mkpath(m_staging + u'/' + relative))
            throw ArchiveError(Reason::writeFailed, QStringLiteral("cannot create folder ") + relative);
    }

    void writeFile(archive *a, archive_entry *entry, const QString &relative)
    {
        const qsizetype slash = relative.lastIndexOf(u'/');
        if (slash > 0)
            makeFolder(relative.left(slash));
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > m_budget - m_written)
            throw ArchiveError(Reason::tooLarge, QStringLiteral("expands beyond the allowed size: ") + relative);

        const QString path = m_staging + u'/' + relative;
        // A picture, whatever mode the archive names: read-write under the user's umask (0644 with
        // the usual 022), never executable, set-uid, set-gid or sticky.
        constexpr mode_t pictureMode = 0666;
        FileDescriptor file{::open(QFile::encodeName(path).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, pictureMode)};
        if (file.fd < 0) {
            if (errno == EEXIST)
                throw ArchiveError(Reason::unsafeEntry, QStringLiteral("duplicate entry: ") + relative);
            throw writeFailure(relative);
        }

        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t count = archive_read_data(a, buffer, sizeof buffer);
            if (count == 0)
                break;
            if (count < 0)
                throw ArchiveError(Reason::unreadable, archiveMessage(a));
            m_written += count;
            if (m_written > m_budget)
                throw ArchiveError(Reason::tooLarge, QStringLiteral("expands beyond the allowed size: ") + relative);
            writeAll(file.fd, buffer, count, relative);
        }
        if (::close(std::exchange(file.fd, -1)) != 0)
            throw writeFailure(relative);
    }

    static void writeAll(int fd, const char *data, la_ssize_t count, const QString &relative)
    {
        while (count > 0) {
            const ssize_t written = ::write(fd, data, size_t(count));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                throw writeFailure(relative);
            }
            data += written;
            count -= written;
        }
    }

    QString m_staging;
    qint64 m_budget;
    qint64 m_written = 0;
};

QString stagingPrefix(const QFileInfo &folder)
{
    return u'.' + folder.fileName() + QStringLiteral(".unpacking-");
}

// Staging folders are listed and removed with std::filesystem: Qt's listing compiles a pattern and
// builds file information for every entry, most of the time of unpacking a small archive.

fs::path localPath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// Removes `path` with everything in it; a link is removed, never followed.
bool removeTree(const fs::path &path)
{
    std::error_code error;
    fs::remove_all(path, error);
    return !error;
}

// The entries of `folder`, without "." and ".."; none when it cannot be read.
std::vector<fs::path> entries(const fs::path &folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        found.push_back(it->path());
    return found;
}

void removeLeftoverStaging(const QFileInfo &folder)
{
    const std::string prefix = QFile::encodeName(stagingPrefix(folder)).toStdString();
    for (const fs::path &entry : entries(localPath(folder.path()))) {
        std::error_code error;
        if (entry.filename().string().starts_with(prefix) && fs::is_directory(fs::symlink_status(entry, error)))
            removeTree(entry);
    }
}

// Replaces `target` with `source`; a file over a file is one atomic rename.
void moveInto(const fs::path &source, const fs::path &target)
{
    if (::rename(source.c_str(), target.c_str()) == 0)
        return;
    const QString name = QFile::decodeName(target.c_str());
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0)
        throw writeFailure(name);
    const bool removed = S_ISDIR(existing.st_mode) ? removeTree(target) : ::unlink(target.c_str()) == 0;
    if (!removed || ::rename(source.c_str(), target.c_str()) != 0)
        throw writeFailure(name);
}

// Removes the staging folder, whatever it still holds, when unpacking ends.
struct StagingCleanup {
    fs::path folder;
    ~StagingCleanup() { removeTree(folder); }
};

}

void ArchiveExtractor::extract(const QString &archivePath, const QString &folder) const
{
    const QFileInfo target(QDir::cleanPath(folder));
    removeLeftoverStaging(target);
    if (!QDir().mkpath(target.filePath()))
        throw ArchiveError(Reason::writeFailed, QStringLiteral("cannot create folder ") + target.filePath());

    QTemporaryDir staging(target.dir().filePath(stagingPrefix(target) + QStringLiteral("XXXXXX")));
    if (!staging.isValid())
        throw ArchiveError(Reason::writeFailed, staging.errorString());
    staging.setAutoRemove(false);
    const StagingCleanup cleanup{localPath(staging.path())};

    std::unique_ptr<archive, ArchiveDeleter> reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        throw ArchiveError(Reason::unreadable, archiveMessage(reader.get()));

    const qint64 archiveSize = QFileInfo(archivePath).size();
    const qint64 budget = std::min(m_limits.maxTotalBytes,
                                   std::max(m_limits.ratioAllowanceBytes, archiveSize * m_limits.maxRatio));
    Unpacker(staging.path(), budget).unpack(reader.get());
    reader.reset();

    const fs::path into = localPath(target.filePath());
    for (const fs::path &entry : entries(cleanup.folder))
        moveInto(entry, into / entry.filename());
}
