// Zip archives from the network, unpacked into a throwaway folder: whatever the archive holds,
// nothing lands outside the target folder, no link is made, and no staging folder stays behind.
#include "ArchiveError.h"
#include "ArchiveExtractor.h"
#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <filesystem>
#include <iterator>

namespace fs = std::filesystem;

// The checks walk the folder with std::filesystem: Qt's directory listing costs more than the
// extraction itself and would halve the rate of runs.

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir scratch;
    // Working there, so anything made relative to the working directory fails the last check.
    static const bool workingInScratch = QDir::setCurrent(scratch.path());
    FUZZ_CHECK(workingInScratch);
    const fs::path root(scratch.path().toStdString());
    fs::remove_all(root / "work");
    fs::create_directory(root / "work");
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
    const std::string inside = target.toStdString();
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / "work")) {
        const std::string path = entry.path().string();
        if (!(path == inside || path.starts_with(inside + '/'))) {
            std::fprintf(stderr, "outside the target: %s\n", path.c_str());
            FUZZ_CHECK(false);
        }
        const fs::file_status status = entry.symlink_status();
        FUZZ_CHECK(fs::is_regular_file(status) || fs::is_directory(status));
    }
    // The archive and the work folder, nothing else: no staging folder stays behind.
    FUZZ_CHECK(std::distance(fs::directory_iterator(root), fs::directory_iterator()) == 2);
    return 0;
}
