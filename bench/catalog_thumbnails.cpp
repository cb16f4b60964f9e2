// Preview thumbnails at 400 px: the store's seeded previews through the preview cache, from
// the store and from the disk cache. The disk cache is compared with its floor, in this process
// and interleaved image by image (the order alternating): libjpeg-turbo reading the same file and
// decoding it at the nearest DCT scale (n/8) that still gives 400 px, into a 32-bit image, which is
// what the cache path must approach; and between the two, the cache's own decode step alone
// (reading the file and PreviewImageCache::downsample, no thread hop), which shows where the gap
// lies. vipsthumbnail on the same files is shown beside, as a whole
// separate process. Also peak memory and memory per cached thumbnail. Starts zn-localstore as a
// child process; installs libvips-tools with apt-get when vipsthumbnail is missing.
//
//   catalog_thumbnails [--wallpapers N]

#include "LocalStoreProcess.h"

#include "AccessCredentials.h"
#include "HttpExchange.h"
#include "PostgrestClient.h"
#include "PreviewImageCache.h"
#include "PreviewURLProvider.h"
#include "SupabaseRepository.h"
#include "Clock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <jpeglib.h>

namespace {

struct SignedOut final : AccessCredentials {
    QCoro::Task<std::optional<QString>> currentAccessToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> refreshedAccessToken(const QString &) override { co_return std::nullopt; }
};

// Loads every path one after the other; answers milliseconds per image.
double timeSequential(PreviewImageCache &cache, PreviewURLProvider &previews, const QStringList &paths, qint64 *bytes)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths) {
        const std::optional<QImage> image = QCoro::waitFor(cache.image(path, 400, [&previews, path] { return previews.url(path); }));
        if (!image)
            std::fprintf(stderr, "no image for %s\n", qPrintable(path));
        else if (bytes)
            *bytes = image->sizeInBytes();
    }
    return timer.nsecsElapsed() / 1e6 / paths.size();
}

// Reads the file and decodes it with libjpeg-turbo at the smallest DCT scale whose longer side
// is still at least `target`.
QImage scaledDecode(const QString &file, int target)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = source.readAll();
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const unsigned longer = std::max(info.image_width, info.image_height);
    unsigned eighths = 8;
    while (eighths > 1 && longer * (eighths - 1) / 8 >= unsigned(target))
        --eighths;
    info.scale_num = eighths;
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    QImage image(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

QString vipsthumbnail()
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (program.isEmpty()) {
        std::printf("installing libvips-tools for vipsthumbnail...\n");
        QProcess::execute(QStringLiteral("apt-get"), {QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("-qq"),
                                                      QStringLiteral("libvips-tools")});
        program = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    }
    return program;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption wallpapers(QStringLiteral("wallpapers"), QStringLiteral("Catalog size."), QStringLiteral("n"), QStringLiteral("200"));
    parser.addOptions({wallpapers});
    parser.addHelpOption();
    parser.process(app);

    QTemporaryDir scratch;
    LocalStoreProcess store;
    std::printf("starting the store with %s wallpapers...\n", qPrintable(parser.value(wallpapers)));
    if (!store.start({QStringLiteral("--data"), scratch.filePath(QStringLiteral("store")), QStringLiteral("--port"), QStringLiteral("0"),
                      QStringLiteral("--wallpapers"), parser.value(wallpapers)}))
        return 1;
    const QString base = store.base;
    const QString key = QString::fromLatin1(store.key);

    QNetworkAccessManager network;
    SignedOut credentials;
    PostgrestClient client(credentials, {QUrl(base), key, QStringLiteral("bench")}, network);
    SupabaseRepository repo(client);
    QStringList paths;
    for (const Wallpaper &wallpaper : QCoro::waitFor(repo.publishedWallpapers()))
        paths.append(wallpaper.landscapePreviewPath);

    // Signs through the store's web API, as the app does; every path is signed before timing.
    PreviewURLProvider previews(
        [&network, base](QStringList chunk) -> QCoro::Task<QHash<QString, QUrl>> {
            QNetworkRequest request(QUrl(base + QStringLiteral("/api/preview-urls")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("paths"), QJsonArray::fromStringList(chunk)}}).toJson();
            QCoro::Task<HttpAnswer> call = exchange(network, request, "POST", body, {std::chrono::seconds(30), std::chrono::seconds(60)}, 1 << 20);
            const HttpAnswer answer = co_await std::move(call);
            QHash<QString, QUrl> urls;
            const QJsonObject signedURLs = QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("urls")).toObject();
            for (auto it = signedURLs.begin(); it != signedURLs.end(); ++it)
                urls.insert(it.key(), QUrl(it.value().toString()));
            co_return urls;
        },
        SystemClock::shared());
    QCoro::waitFor(previews.prefetch(paths));

    const QString cacheDir = scratch.filePath(QStringLiteral("Previews"));
    qint64 thumbnailBytes = 0;
    double fromStore = 0;
    {
        PreviewImageCache cache(cacheDir);
        fromStore = timeSequential(cache, previews, paths, &thumbnailBytes);
    }
    // Image by image: the disk cache path and the scaled-decode floor on the same file.
    PreviewImageCache warm(cacheDir);
    double fromDiskMs = 0;
    double decodeMs = 0;
    double floorMs = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        const QString file = QDir(cacheDir).filePath(PreviewImageCache::fileName(path));
        const auto ours = [&] {
            QElapsedTimer timer;
            timer.start();
            if (!QCoro::waitFor(warm.image(path, 400, [&previews, path] { return previews.url(path); })))
                std::fprintf(stderr, "no image for %s\n", qPrintable(path));
            fromDiskMs += timer.nsecsElapsed() / 1e6;
        };
        const auto floor = [&] {
            QElapsedTimer timer;
            timer.start();
            if (scaledDecode(file, 400).isNull())
                std::fprintf(stderr, "libjpeg-turbo could not decode %s\n", qPrintable(file));
            floorMs += timer.nsecsElapsed() / 1e6;
        };
        const auto decode = [&] {
            QElapsedTimer timer;
            timer.start();
            QFile source(file);
            source.open(QIODevice::ReadOnly);
            if (!PreviewImageCache::downsample(source.readAll(), 400))
                std::fprintf(stderr, "could not decode %s\n", qPrintable(file));
            decodeMs += timer.nsecsElapsed() / 1e6;
        };
        // The three in a rotating order.
        const std::function<void()> steps[] = {ours, decode, floor};
        for (int step = 0; step < 3; ++step)
            steps[(step + i) % 3]();
    }
    const double fromDisk = fromDiskMs / paths.size();
    const double floorPerImage = floorMs / paths.size();
    const double decodePerImage = decodeMs / paths.size();
    const qint64 peak = procStatusKiB(QCoreApplication::applicationPid(), "VmHWM");

    // The same files as the store serves them, thumbnailed by vipsthumbnail in one process.
    QStringList files;
    for (const QString &path : std::as_const(paths))
        files.append(scratch.filePath(QStringLiteral("store/storage/previews/") + path));
    const QString vips = vipsthumbnail();
    double vipsPerImage = -1;
    if (!vips.isEmpty()) {
        QTemporaryDir out;
        QStringList arguments{QStringLiteral("--size"), QStringLiteral("400"), QStringLiteral("-o"), out.filePath(QStringLiteral("%s.v"))};
        arguments += files;
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(vips, arguments);
        vipsPerImage = timer.nsecsElapsed() / 1e6 / files.size();
    }

    std::printf("\nthumbnails at 400 px of %lld seeded previews (800 x 450 JPEG), one after another\n", static_cast<long long>(paths.size()));
    std::printf("  ours from the store:      %6.2f ms per image\n", fromStore);
    std::printf("  ours from the disk cache: %6.2f ms per image\n", fromDisk);
    std::printf("  its decode step alone (read + downsample): %6.2f ms per image\n", decodePerImage);
    std::printf("  libjpeg-turbo scaled decode (floor): %6.2f ms per image\n", floorPerImage);
    std::printf("  ratio (disk cache / floor, interleaved): %.2fx (goal <= 1.3x)\n", fromDisk / floorPerImage);
    if (vipsPerImage > 0) {
        std::printf("  vipsthumbnail (own process, beside): %6.2f ms per image\n", vipsPerImage);
    } else {
        std::printf("  vipsthumbnail: not measured (not installed)\n");
    }
    std::printf("  peak memory: %lld KiB; one cached thumbnail holds %lld bytes, width x height x 4 = %d bytes\n",
                static_cast<long long>(peak), static_cast<long long>(thumbnailBytes), 400 * 225 * 4);
    return 0;
}
