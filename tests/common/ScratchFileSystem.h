#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

// A small tmpfs of its own, mounted over a temporary folder, that a test fills up or makes
// read-only: a full or read-only disk under files the application keeps, for real, with the
// system's own errors. Mounting needs the right to (root, as in CI); where it is missing the
// test skips with `skipMessage`, which its CTest entry reports as skipped.
class ScratchFileSystem
{
public:
    static constexpr const char *skipMessage = "cannot mount a scratch file system here";

    explicit ScratchFileSystem(qint64 bytes = 16 << 20) : m_size(bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, options.constData()) == 0)
            m_mounted = true;
        else
            m_failure = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~ScratchFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    ScratchFileSystem(const ScratchFileSystem &) = delete;
    ScratchFileSystem &operator=(const ScratchFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString failure() const { return m_failure; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

    // Takes every free block but about `spare` bytes, so that the next write past them fails with
    // "No space left on device"; new files can still be created, as on a real full disk.
    bool fill(qint64 spare = 0)
    {
        QFile reserve(filePath(QStringLiteral(".reserve")));
        if (spare > 0 && (!reserve.open(QIODevice::WriteOnly) || reserve.write(QByteArray(spare, 'r')) != spare || !reserve.flush()))
            return false;
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(64 * 1024, 'x');
        for (qsizetype chunk = block.size(); chunk > 0;) {
            if (filler.write(block.constData(), chunk) < 0)
                chunk /= 2;
        }
        return spare == 0 || reserve.remove();
    }
    // Gives the space back.
    bool release() { return QFile::remove(fillerPath()); }

    // Remounts the file system read-only, or writable again.
    bool setReadOnly(bool readOnly)
    {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        const QByteArray options = "size=" + QByteArray::number(m_size);
        return ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", flags, options.constData()) == 0;
    }

private:
    QString fillerPath() const { return m_folder.filePath(QStringLiteral(".filler")); }

    QTemporaryDir m_folder;
    qint64 m_size;
    bool m_mounted = false;
    QString m_failure;
};

// Skips the calling test function when `scratch` could not be mounted.
#define ZN_REQUIRE_SCRATCH(scratch)                                                                                   \
    do {                                                                                                              \
        if (!(scratch).isMounted())                                                                                   \
            QSKIP(qPrintable(QStringLiteral("%1 (%2)").arg(QLatin1String(ScratchFileSystem::skipMessage),             \
                                                           (scratch).failure())));                                    \
    } while (false)
