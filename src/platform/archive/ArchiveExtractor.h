#pragma once

#include <QString>

#include <QtGlobal>

// How much an archive may expand to: at most `maxTotalBytes` in all, and at most `maxRatio`
// times the archive's own size once past `ratioAllowanceBytes` (small archives of
// compressible files stay usable; a bomb does not fill the disk).
struct ExtractionLimits {
    qint64 maxTotalBytes = 16LL << 30;
    qint64 maxRatio = 100;
    qint64 ratioAllowanceBytes = 64LL << 20;
};

// Unpacks a zip archive downloaded from the network into a folder, refusing anything that could
// reach outside it. Blocking; meant for a worker thread.
class ArchiveExtractor
{
public:
    explicit ArchiveExtractor(ExtractionLimits limits = {}) : m_limits(limits) {}

    // Reads `archivePath` to its end into a staging folder beside `folder`, then moves what it
    // unpacked into `folder` (replacing same-named entries), so that `folder` never holds a
    // partly written file. Regular files and folders only: symbolic links, hard links and
    // devices are skipped, permission bits beyond 0777 are dropped. A staging folder that an
    // interrupted run left behind is removed first. Throws ArchiveError; when the archive itself
    // is refused, `folder` is unchanged and the staging folder is gone.
    void extract(const QString &archivePath, const QString &folder) const;

private:
    ExtractionLimits m_limits;
};
