// The property list inside a wallpaper choice: any bytes decode to a valid address or to
// nothing, and an address encoded from the input decodes back to itself.
#include "FuzzSupport.h"
#include "WallpaperConfiguration.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    if (const std::optional<QUrl> url = WallpaperConfiguration::decodeImageFileURL(bytes))
        FUZZ_CHECK(url->isValid() && !url->isEmpty());

    const QUrl path = QUrl::fromLocalFile(u'/' + QString::fromUtf8(bytes));
    if (path.isValid())
        FUZZ_CHECK(WallpaperConfiguration::decodeImageFileURL(WallpaperConfiguration::encode(path)) == path);
    return 0;
}
