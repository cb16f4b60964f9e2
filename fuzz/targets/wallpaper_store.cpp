// The wallpaper store index, read from disk, every Desktop node rewritten, written back and
// read again: a file it refuses is refused with a typed error, one it cannot write back stays as
// it was, and one it rewrites names the new picture in every Desktop node it counted.
#include "FuzzSupport.h"
#include "StoreFileError.h"
#include "WallpaperError.h"
#include "WallpaperStore.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const WallpaperStore store(folder.filePath(QStringLiteral("Index.plist")));
    store.writeBytes(fuzzBytes(data, size));

    PlistPtr root;
    try {
        root = store.read();
    } catch (const WallpaperError &) {
        return 0;
    } catch (const StoreFileError &) {
        return 0;
    }
    WallpaperStore::looksLikeKnownStore(root.get());
    WallpaperStore::keyList(WallpaperStore::rootKeys(root.get()));
    WallpaperStore::anyDesktopImageURL(root.get());

    const QUrl picture = QUrl::fromLocalFile(QStringLiteral("/home/fuzz/Pictures/Zarnova/a b#c.jpg"));
    const int rewritten = WallpaperStore::rewriteAllDesktops(picture, root.get());
    try {
        store.write(root.get());
    } catch (const StoreFileError &) {
        // Refused to write what would not read back: the index must be as it was.
        QFile index(store.indexURL());
        FUZZ_CHECK(index.open(QIODevice::ReadOnly) && index.readAll() == fuzzBytes(data, size));
        return 0;
    }
    const PlistPtr reread = store.read();
    const QList<std::optional<QUrl>> urls = WallpaperStore::desktopImageURLs(reread.get());
    FUZZ_CHECK(urls.size() == rewritten);
    for (const std::optional<QUrl> &url : urls)
        FUZZ_CHECK(!url || *url == picture);
    return 0;
}
