// Download and unpack of a large original from the local store by the app's DownloadService (the
// body streamed to disk, unpacked in the process with libarchive) against curl followed by bsdtar
// and curl piped into bsdtar on the same URL, ending with the same files on disk; the app's peak
// memory growth during the download; and the unpacking alone: libarchive in the process against
// `bsdtar -xf` (and `unzip` where installed). Starts zn-localstore as a child process with a
// fresh data folder; a member downloads the newest wallpaper, whose two images are padded.
//
//   download_original [--original-mb M] [--runs N]   (M MiB per image, so the archive is about 2M)

#include "DownloadService.h"
#include "LocalStoreProcess.h"
#include "RequestAuthorizer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

class BearerAuthorizer : public RequestAuthorizer
{
public:
    explicit BearerAuthorizer(QByteArray header) : m_header(std::move(header)) {}
    bool isSignedIn() const override { return true; }
    void attachAuth(QNetworkRequest &request) const override { request.setRawHeader("Authorization", m_header); }

private:
    QByteArray m_header;
};

double seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs a shell command line; false (with a message) unless it exits with 0.
bool shell(const QString &commandLine)
{
    if (QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine}) == 0)
        return true;
    std::fprintf(stderr, "failed: %s\n", qPrintable(commandLine));
    return false;
}

// Every file below `folder` by relative path, with the SHA-256 of its content.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QCryptographicHash sum(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly))
            sum.addData(&file);
        files.insert(QDir(folder).relativeFilePath(file.fileName()), sum.result());
    }
    return files;
}

// Makes the peak resident set (VmHWM) start again from the current one.
void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        std::fprintf(stderr, "cannot reset the peak memory figure; the growth shown includes earlier peaks\n");
}

struct AppRun
{
    double transferSecs = 0;  // until the archive was in place
    double totalSecs = 0;     // until the images were unpacked into their folder
    double growthMiB = 0;     // peak resident set above the one at the start
};

// One download through the service into an empty wallpapers folder below `root`.
AppRun downloadWithTheApp(const QString &root, const QByteArray &bearer, const QString &id, const QString &slug,
                          bool *ok)
{
    QNetworkAccessManager network;
    BearerAuthorizer auth(bearer);
    DownloadService downloads(auth, network, root + QStringLiteral("/Wallpapers"));
    AppRun run;
    QElapsedTimer timer;
    QObject::connect(&downloads, &DownloadService::progressChanged, [&] {
        if (run.transferSecs == 0 && downloads.progress().value(id) >= 1.0)
            run.transferSecs = seconds(timer);
    });
    resetPeakMemory();
    const qint64 startKiB = procStatusKiB(0, "VmRSS");
    timer.start();
    *ok = true;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            auto download = downloads.downloadWallpaper(id, slug);
            co_await download;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "the app's download failed: %s\n", error.what());
            *ok = false;
        }
    }());
    run.totalSecs = seconds(timer);
    run.growthMiB = (procStatusKiB(0, "VmHWM") - startKiB) / 1024.0;
    return run;
}

}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption originalMb(QStringLiteral("original-mb"), QStringLiteral("Size of each of the two images, MiB."),
                                        QStringLiteral("m"), QStringLiteral("250"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs of each way; medians are shown."),
                                  QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({originalMb, runs});
    parser.addHelpOption();
    parser.process(application);
    const int runCount = std::max(1, parser.value(runs).toInt());

    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (bsdtar.isEmpty() || curl.isEmpty()) {
        std::fprintf(stderr, "needs curl and bsdtar (scripts/setup.sh installs them)\n");
        return 1;
    }

    QTemporaryDir data;
    QTemporaryDir work;
    LocalStoreProcess store;
    QElapsedTimer seeding;
    seeding.start();
    if (!store.start({QStringLiteral("--data"), data.path(), QStringLiteral("--dev-controls"), QStringLiteral("--wallpapers"),
                      QStringLiteral("12"), QStringLiteral("--original-mb"), parser.value(originalMb),
                      QStringLiteral("--padded-wallpapers"), QStringLiteral("1")}))
        return 1;
    std::printf("store seeded and started in %.1f s\n", seconds(seeding));
    // The service downloads from the web site of the app's configuration.
    qputenv("ZN_SITE_URL", store.base.toUtf8());

    QNetworkAccessManager network;
    const Headers bearer = store.signInAsMember(network, QStringLiteral("bench@example.com"));
    const QJsonObject newest =
        QJsonDocument::fromJson(call(network, "GET", store.base + "/rest/v1/wallpapers?select=id,slug&order=created_at.desc&limit=1",
                                     {}, {{"apikey", store.key}}))
            .array()
            .first()
            .toObject();
    const QString id = newest["id"].toString();
    const QString slug = newest["slug"].toString();
    const QString url = store.base + "/api/download/" + id;
    const QString authHeader = QString::fromUtf8("Authorization: " + bearer.first().second);
    const QString archive = work.filePath(QStringLiteral("original.zip"));

    // The store sums a large original on its first download; keep that out of the timings.
    if (!shell(QStringLiteral("'%1' -sSfL -H '%2' -o '%3' '%4'").arg(curl, authHeader, archive, url)))
        return 1;
    const double archiveMB = QFileInfo(archive).size() / 1e6;
    std::printf("archive: %.1f MB (two images of %s MiB, stored)\n\n", archiveMB, qPrintable(parser.value(originalMb)));

    std::vector<double> appTotal, appTransfer, appGrowth, curlThenTar, curlSecs, pipeSecs;
    QMap<QString, QByteArray> appFiles, tarFiles, pipeFiles;
    for (int i = 0; i < runCount; ++i) {
        const QString round = work.filePath(QString::number(i));
        bool ok = false;
        const AppRun run = downloadWithTheApp(round + QStringLiteral("/app"), bearer.first().second, id, slug, &ok);
        if (!ok)
            return 1;
        appTotal.push_back(run.totalSecs);
        appTransfer.push_back(run.transferSecs);
        appGrowth.push_back(run.growthMiB);

        // As the service does: the archive in the slug's folder, unpacked there, then deleted.
        const QString tarFolder = round + QStringLiteral("/tar/") + slug;
        QDir().mkpath(tarFolder);
        QElapsedTimer timer;
        timer.start();
        if (!shell(QStringLiteral("'%1' -sSfL -H '%2' -o '%3/download.zip' '%4'").arg(curl, authHeader, tarFolder, url)))
            return 1;
        curlSecs.push_back(seconds(timer));
        if (!shell(QStringLiteral("'%1' -xf '%2/download.zip' -C '%2' && rm '%2/download.zip'").arg(bsdtar, tarFolder)))
            return 1;
        curlThenTar.push_back(seconds(timer));

        const QString pipeFolder = round + QStringLiteral("/pipe/") + slug;
        QDir().mkpath(pipeFolder);
        timer.start();
        if (!shell(QStringLiteral("'%1' -sSfL -H '%2' '%3' | '%4' -xf - -C '%5'").arg(curl, authHeader, url, bsdtar, pipeFolder)))
            return 1;
        pipeSecs.push_back(seconds(timer));

        if (i == 0) {
            appFiles = contents(round + QStringLiteral("/app/Wallpapers"));
            tarFiles = contents(round + QStringLiteral("/tar"));
            pipeFiles = contents(round + QStringLiteral("/pipe"));
        }
        QDir(round).removeRecursively();
    }
    const bool same = !appFiles.isEmpty() && appFiles == tarFiles && appFiles == pipeFiles;

    const double app = median(appTotal);
    std::printf("download and unpack, median of %d:\n", runCount);
    std::printf("  app (DownloadService):       %6.2f s = %5.0f MB/s  (transfer %.2f s, unpack %.2f s)\n", app,
                archiveMB / app, median(appTransfer), app - median(appTransfer));
    std::printf("  curl, then bsdtar -xf:       %6.2f s = %5.0f MB/s  (curl %.2f s)  app ÷ this: %.2f×\n",
                median(curlThenTar), archiveMB / median(curlThenTar), median(curlSecs), app / median(curlThenTar));
    std::printf("  curl | bsdtar -xf -:         %6.2f s = %5.0f MB/s                  app ÷ this: %.2f×\n",
                median(pipeSecs), archiveMB / median(pipeSecs), app / median(pipeSecs));
    std::printf("  app's peak memory growth during the download: %.1f MiB (largest of the runs: %.1f MiB) for a %.0f MB body\n",
                median(appGrowth), *std::max_element(appGrowth.begin(), appGrowth.end()), archiveMB);
    std::printf("  the same files on disk at the end: %s (%lld files)\n\n", same ? "yes" : "NO", qlonglong(appFiles.size()));

    std::vector<double> ours, tar, unzipped;
    for (int i = 0; i < runCount; ++i) {
        const QString round = work.filePath(QStringLiteral("unpack-%1").arg(i));
        QDir().mkpath(round + QStringLiteral("/ours"));
        QDir().mkpath(round + QStringLiteral("/tar"));
        QDir().mkpath(round + QStringLiteral("/unzip"));
        QElapsedTimer timer;
        timer.start();
        try {
            ArchiveExtractor().extract(archive, round + QStringLiteral("/ours"));
        } catch (const std::exception &error) {
            std::fprintf(stderr, "unpacking failed: %s\n", error.what());
            return 1;
        }
        ours.push_back(seconds(timer));
        timer.start();
        if (!shell(QStringLiteral("'%1' -xf '%2' -C '%3/tar'").arg(bsdtar, archive, round)))
            return 1;
        tar.push_back(seconds(timer));
        if (!unzip.isEmpty()) {
            timer.start();
            if (!shell(QStringLiteral("'%1' -q -o '%2' -d '%3/unzip'").arg(unzip, archive, round)))
                return 1;
            unzipped.push_back(seconds(timer));
        }
        QDir(round).removeRecursively();
    }
    std::printf("unpacking alone, median of %d:\n", runCount);
    std::printf("  libarchive in the app:       %6.2f s = %5.0f MB/s\n", median(ours), archiveMB / median(ours));
    std::printf("  bsdtar -xf:                  %6.2f s = %5.0f MB/s  app ÷ this: %.2f×\n", median(tar),
                archiveMB / median(tar), median(ours) / median(tar));
    if (unzipped.empty())
        std::printf("  unzip: not installed, not compared\n");
    else
        std::printf("  unzip:                       %6.2f s = %5.0f MB/s  app ÷ this: %.2f×\n", median(unzipped),
                    archiveMB / median(unzipped), median(ours) / median(unzipped));
    return same ? 0 : 1;
}
