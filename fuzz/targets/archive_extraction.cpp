// Zip archives from the network, unpacked into a throwaway folder: whatever the archive holds,
// nothing lands outside the target folder, no link is made, and no staging folder stays behind.
#include "ArchiveError.h"
#include "ArchiveExtractor.h"
#include "FuzzSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>

namespace {

// Every path under `folder`, links included and not followed.
QStringList everything(const QString &folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    return paths;
}

}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir scratch;
    QDir(scratch.path()).removeRecursively();
    QDir().mkpath(scratch.path() + QStringLiteral("/work"));
    const QString archive = scratch.filePath(QStringLiteral("download.zip"));
    const QString target = scratch.filePath(QStringLiteral("work/target"));
    {
        QFile file(archive);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(fuzzBytes(data, size)) == qint64(size));
    }

    const ArchiveExtractor extractor(ExtractionLimits{.maxTotalBytes = 4 << 20, .maxRatio = 100,
                                                      .ratioAllowanceBytes = 1 << 20});
    try {
        extractor.extract(archive, target);
    } catch (const ArchiveError &) {
    }

    // Only the target may have appeared in its parent, and only plain files and folders in it.
    for (const QString &path : everything(scratch.filePath(QStringLiteral("work")))) {
        if (!(path == target || path.startsWith(target + u'/'))) {
            std::fprintf(stderr, "outside the target: %s\n", qUtf8Printable(path));
            FUZZ_CHECK(false);
        }
        const QFileInfo info(path);
        FUZZ_CHECK(!info.isSymLink() && (info.isFile() || info.isDir()));
    }
    FUZZ_CHECK(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() == 2);
    return 0;
}
