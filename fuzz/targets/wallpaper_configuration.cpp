// The property list inside a wallpaper choice: any bytes decode to a valid address or to
// nothing, and an address encoded from the input decodes back to itself.
#include "FuzzSupport.h"
#include "WallpaperConfiguration.h"

#include <algorithm>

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

    // QUrl does not give Unicode noncharacters (U+FFFF, U+FDD0…) back as they were, and no real
    // file name holds one: such paths are left out of the round trip.
    const QString name = QString::fromUtf8(bytes);
    const auto points = name.toUcs4();
    if (std::any_of(points.cbegin(), points.cend(), [](char32_t point) { return QChar::isNonCharacter(point); }))
        return 0;
    const QUrl path = QUrl::fromLocalFile(u'/' + name);
    if (path.isValid())
        FUZZ_CHECK(WallpaperConfiguration::decodeImageFileURL(WallpaperConfiguration::encode(path)) == path);
    return 0;
}
