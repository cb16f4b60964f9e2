// Catalog-query requests per second and download throughput of the local store on loopback,
// with the server's peak memory. Starts zn-localstore as a child process with a fresh data folder.
// Also compares one request on a fresh connection with the same request on a reused (keep-alive)
// connection, in interleaved pairs, for a small JSON answer and for a preview image (streamed):
// a reused connection should be no slower than a fresh one.
//
//   localstore_bench [--wallpapers N] [--original-mb M] [--requests R] [--downloads D] [--parallel P] [--pairs K]

#include "LocalStoreProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// Runs `total` GETs, `parallel` at a time; answers the seconds taken and the bytes received.
std::pair<double, qint64> run(QNetworkAccessManager &network, const QStringList &urls, int total, int parallel,
                              const HeaderList &headers, int *failures)
{
    QElapsedTimer timer;
    timer.start();
    int started = 0;
    int finished = 0;
    qint64 bytes = 0;
    QEventLoop loop;
    std::function<void()> startOne = [&] {
        QNetworkRequest request{QUrl(urls[started % urls.size()])};
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        ++started;
        QNetworkReply *reply = network.get(request);
        // Read as it arrives so the client's memory stays flat too.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&bytes, reply] { bytes += reply->readAll().size(); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            bytes += reply->readAll().size();
            if (reply->error() != QNetworkReply::NoError)
                ++*failures;
            reply->deleteLater();
            if (++finished == total)
                loop.quit();
            else if (started < total)
                startOne();
        });
    };
    for (int i = 0; i < qMin(parallel, total); ++i)
        startOne();
    loop.exec();
    return {timer.nsecsElapsed() / 1e9, bytes};
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// One GET on a fresh connection (the manager's connection cache cleared first), then the same GET
// again on the connection it left open, `pairs` times; prints the medians and the worst.
void compareConnections(QNetworkAccessManager &network, const char *what, const QString &url, const HeaderList &headers,
                        int pairs)
{
    QList<double> fresh;
    QList<double> reused;
    for (int i = 0; i < pairs; ++i) {
        network.clearConnectionCache();
        for (QList<double> *samples : {&fresh, &reused}) {
            QElapsedTimer timer;
            timer.start();
            call(network, "GET", url, {}, headers);
            samples->append(timer.nsecsElapsed() / 1e6);
        }
    }
    std::printf("%s: fresh connection %.2f ms, reused connection %.2f ms (medians of %d interleaved pairs; worst %.2f / %.2f ms)\n",
                what, median(fresh), median(reused), pairs, *std::max_element(fresh.begin(), fresh.end()),
                *std::max_element(reused.begin(), reused.end()));
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption wallpapers(QStringLiteral("wallpapers"), QStringLiteral("Catalog size."), QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption originalMb(QStringLiteral("original-mb"), QStringLiteral("Size of the downloaded original, MiB."), QStringLiteral("m"), QStringLiteral("200"));
    const QCommandLineOption requests(QStringLiteral("requests"), QStringLiteral("Catalog queries to send."), QStringLiteral("r"), QStringLiteral("400"));
    const QCommandLineOption downloads(QStringLiteral("downloads"), QStringLiteral("Downloads of the original."), QStringLiteral("d"), QStringLiteral("3"));
    const QCommandLineOption parallel(QStringLiteral("parallel"), QStringLiteral("Requests in flight at once."), QStringLiteral("p"), QStringLiteral("4"));
    const QCommandLineOption pairs(QStringLiteral("pairs"), QStringLiteral("Fresh/reused connection pairs."), QStringLiteral("k"), QStringLiteral("40"));
    parser.addOptions({wallpapers, originalMb, requests, downloads, parallel, pairs});
    parser.addHelpOption();
    parser.process(app);

    QTemporaryDir data;
    const QStringList arguments = {QStringLiteral("--data"), data.path(), QStringLiteral("--port"), QStringLiteral("0"),
                                   QStringLiteral("--dev-controls"), QStringLiteral("--wallpapers"), parser.value(wallpapers),
                                   QStringLiteral("--original-mb"), parser.value(originalMb)};
    QElapsedTimer seedTimer;
    seedTimer.start();
    {
        // The first start renders the catalog; its memory is the catalog generator's, not the server's.
        LocalStoreProcess seeding;
        if (!seeding.start(arguments))
            return 1;
    }
    std::printf("catalog of %s wallpapers seeded in %.1f s\n", qPrintable(parser.value(wallpapers)), seedTimer.nsecsElapsed() / 1e9);
    LocalStoreProcess server;
    if (!server.start(arguments))
        return 1;
    const qint64 pid = server.process.processId();
    const qint64 idleKiB = procStatusKiB(pid, "VmHWM");

    QNetworkAccessManager network;
    const HeaderList keyHeader = {{"apikey", server.key}};
    const QString rest = server.base + QStringLiteral("/rest/v1/");
    const QStringList catalog = {
        rest + QStringLiteral("app_settings?select=*&limit=1"),
        rest + QStringLiteral("wallpapers?select=*&is_published=eq.true&order=created_at.desc.nullslast"),
        rest + QStringLiteral("packs?select=*&is_published=eq.true&order=created_at.desc.nullslast"),
        rest + QStringLiteral("pack_wallpapers?select=*"),
    };
    int failures = 0;
    QElapsedTimer cold;
    cold.start();
    const QByteArray all = call(network, "GET", catalog[1], {}, keyHeader);
    std::printf("first (uncached) query of all published wallpapers: %.0f ms, %.1f MB\n", cold.nsecsElapsed() / 1e6, all.size() / 1e6);
    const int requestCount = parser.value(requests).toInt();
    const auto [catalogSecs, catalogBytes] = run(network, catalog, requestCount, parser.value(parallel).toInt(), keyHeader, &failures);
    std::printf("catalog queries: %d in %.2f s = %.0f requests/s (%d in flight, %.1f MB of JSON, %d failed)\n", requestCount,
                catalogSecs, requestCount / catalogSecs, parser.value(parallel).toInt(), catalogBytes / 1e6, failures);
    const qint64 afterCatalogKiB = procStatusKiB(pid, "VmHWM");

    const int pairCount = parser.value(pairs).toInt();
    compareConnections(network, "small JSON answer", catalog[0], keyHeader, pairCount);
    const QJsonArray firstRow = QJsonDocument::fromJson(
        call(network, "GET", rest + "wallpapers?select=landscape_preview_path&limit=1", {}, keyHeader)).array();
    const QString previewPath = firstRow.first().toObject()["landscape_preview_path"].toString();
    const QJsonObject signedUrls = QJsonDocument::fromJson(
        call(network, "POST", server.base + "/api/preview-urls",
             QJsonDocument(QJsonObject{{"paths", QJsonArray{previewPath}}}).toJson(), {})).object();
    compareConnections(network, "preview image (streamed)", signedUrls["urls"].toObject()[previewPath].toString(), {}, pairCount);

    // A member may download any original: sign in through the outbox, subscribe, pay.
    const HeaderList bearer = {{"Authorization", "Bearer " + signInMember(network, server, "bench@example.com")}};
    const QJsonArray newest = QJsonDocument::fromJson(
        call(network, "GET", rest + "wallpapers?select=id&order=created_at.desc&limit=1", {}, keyHeader)).array();
    const QString download = server.base + "/api/download/" + newest.first().toObject()["id"].toString();

    const int downloadCount = parser.value(downloads).toInt();
    failures = 0;
    run(network, {download}, 1, 1, bearer, &failures);  // the first one also computes the checksums
    const auto [downloadSecs, downloadBytes] = run(network, {download}, downloadCount, 1, bearer, &failures);
    std::printf("downloads: %d × %.1f MB in %.2f s = %.0f MB/s (%d failed)\n", downloadCount,
                downloadBytes / 1e6 / qMax(1, downloadCount), downloadSecs, downloadBytes / 1e6 / downloadSecs, failures);
    const qint64 peak = procStatusKiB(pid, "VmHWM");
    std::printf("server peak memory (VmHWM): %.1f MB after start, %.1f MB after the catalog queries, %.1f MB after the downloads\n",
                idleKiB / 1024.0, afterCatalogKiB / 1024.0, peak / 1024.0);
    return 0;
}
