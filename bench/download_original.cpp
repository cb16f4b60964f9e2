// Download and unpack of a large original from the local store through the download service,
// next to curl followed by bsdtar on the same URL (the same files on disk at the end), with the
// growth of this process's peak memory during the app's transfer. The two ways run in ABBA order
// (pairs alternate which goes first), each run's files deleted and `sync` run before the next, so
// neither way pays for the other's write-back; it prints every run's time and peak growth, the
// medians, and the largest growth against the 16 MB goal. Starts zn-localstore as a child
// process; installs libarchive-tools with apt-get when bsdtar is missing.
//
//   download_original [--original-mb M] [--runs R]   (R runs of each way, rounded up to even)

#include "LocalStoreProcess.h"

#include "DownloadService.h"
#include "RequestAuthorizer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

struct BearerAuthorizer final : RequestAuthorizer {
    QByteArray token;
    bool isSignedIn() const override { return true; }
    void attachAuth(QNetworkRequest &request) const override { request.setRawHeader("Authorization", "Bearer " + token); }
};

QString bsdtar()
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    if (program.isEmpty()) {
        std::printf("installing libarchive-tools for bsdtar...\n");
        QProcess::execute(QStringLiteral("apt-get"), {QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("-qq"),
                                                      QStringLiteral("libarchive-tools")});
        program = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    }
    return program;
}

// Name → size of every file below `folder`, to check both ways leave the same files.
QMap<QString, qint64> listing(const QString &folder)
{
    QMap<QString, qint64> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.insert(QDir(folder).relativeFilePath(it.filePath()), it.fileInfo().size());
    }
    return files;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption originalMb(QStringLiteral("original-mb"), QStringLiteral("Size of the original, MiB."), QStringLiteral("m"), QStringLiteral("500"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Timed downloads per way."), QStringLiteral("r"), QStringLiteral("3"));
    parser.addOptions({originalMb, runs});
    parser.addHelpOption();
    parser.process(app);
    const int runCount = std::max(1, parser.value(runs).toInt());
    const QString tar = bsdtar();
    if (tar.isEmpty()) {
        std::fprintf(stderr, "bsdtar is not available\n");
        return 1;
    }

    QTemporaryDir scratch;
    LocalStoreProcess store;
    if (!store.start({QStringLiteral("--data"), scratch.filePath(QStringLiteral("store")), QStringLiteral("--port"), QStringLiteral("0"),
                      QStringLiteral("--dev-controls"), QStringLiteral("--wallpapers"), QStringLiteral("24"),
                      QStringLiteral("--original-mb"), parser.value(originalMb)}))
        return 1;
    qputenv("ZN_SITE_URL", store.base.toUtf8());

    QNetworkAccessManager network;
    BearerAuthorizer auth;
    auth.token = signInMember(network, store, "bench@example.com");
    const QJsonObject newest = QJsonDocument::fromJson(
        call(network, "GET", store.base + "/rest/v1/wallpapers?select=id,slug&order=created_at.desc&limit=1", {},
             {{"apikey", store.key}})).array().first().toObject();
    const QString id = newest["id"].toString();
    const QString slug = newest["slug"].toString();
    const QString url = store.base + "/api/download/" + id;

    // The store checksums a new original on its first download; keep that out of the timings.
    call(network, "GET", url, {}, {{"Authorization", "Bearer " + auth.token}});

    std::vector<double> ours, theirs, growthsMB;
    QMap<QString, qint64> ourFiles, theirFiles;
    const qint64 self = QCoreApplication::applicationPid();
    const auto runOurs = [&] {
        QTemporaryDir folder;
        DownloadService downloads(auth, network, folder.path());
        const qint64 before = procStatusKiB(self, "VmRSS");
        resetPeakMemory(self);
        QElapsedTimer timer;
        timer.start();
        const QUrl unpacked = QCoro::waitFor(downloads.downloadWallpaper(id, slug));
        ours.push_back(timer.nsecsElapsed() / 1e9);
        growthsMB.push_back((procStatusKiB(self, "VmHWM") - before) / 1024.0);
        ourFiles = listing(unpacked.toLocalFile());
        std::printf("  download service: %.2f s, peak growth %.1f MB\n", ours.back(), growthsMB.back());
        return true;
    };
    const auto runTheirs = [&] {
        QTemporaryDir target;
        QElapsedTimer timer;
        timer.start();
        const QString archive = target.filePath(QStringLiteral("original.zip"));
        const QString unpacked = target.filePath(slug);
        QDir().mkpath(unpacked);
        const int curl = QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-sf"), QStringLiteral("-H"),
                                                                     QStringLiteral("Authorization: Bearer ") + QString::fromLatin1(auth.token),
                                                                     QStringLiteral("-o"), archive, url});
        const int untar = QProcess::execute(tar, {QStringLiteral("-xf"), archive, QStringLiteral("-C"), unpacked});
        QFile::remove(archive);
        theirs.push_back(timer.nsecsElapsed() / 1e9);
        theirFiles = listing(unpacked);
        std::printf("  curl + bsdtar:    %.2f s\n", theirs.back());
        if (curl != 0 || untar != 0) {
            std::fprintf(stderr, "curl or bsdtar failed (%d, %d)\n", curl, untar);
            return false;
        }
        return true;
    };
    // ABBA: each way's files are gone and written back before the next run starts.
    for (int i = 0; i < runCount + runCount % 2; ++i) {
        const bool oursFirst = i % 2 == 0;
        for (int step = 0; step < 2; ++step) {
            ::sync();
            if (!((step == 0) == oursFirst ? runOurs() : runTheirs()))
                return 1;
        }
    }
    ::sync();

    qint64 bytes = 0;
    for (const qint64 size : ourFiles)
        bytes += size;
    std::printf("original: %s MiB, unpacked to %lld files, %.1f MB\n", qPrintable(parser.value(originalMb)),
                static_cast<long long>(ourFiles.size()), bytes / 1e6);
    std::printf("same files on disk both ways: %s\n", ourFiles == theirFiles ? "yes" : "NO");
    const double ourMedian = median(ours), theirMedian = median(theirs);
    std::printf("download service: %.2f s median of %zu (%.0f MB/s)\n", ourMedian, ours.size(), bytes / 1e6 / ourMedian);
    std::printf("curl + bsdtar:    %.2f s median of %zu (%.0f MB/s)\n", theirMedian, theirs.size(), bytes / 1e6 / theirMedian);
    std::printf("ratio: %.2fx (goal <= 1.0x)\n", ourMedian / theirMedian);
    const double largestGrowth = *std::max_element(growthsMB.begin(), growthsMB.end());
    std::printf("peak memory growth during the transfer: median %.1f MB, largest %.1f MB (goal <= 16 MB: %s)\n",
                median(growthsMB), largestGrowth, largestGrowth <= 16 ? "met" : "NOT met");
    return ourFiles == theirFiles ? 0 : 1;
}
