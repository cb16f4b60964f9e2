// How much an all-workspaces apply costs on a large store (20 displays × 50 workspaces), against two
// floors: the bytes of the index read and written back with QSaveFile (what any rewrite pays for
// the disk), and the index parsed and serialised back unchanged (what any rewrite through the
// property-list library pays). The four run interleaved, in a rotating order, once per round;
// medians of the rounds. Verification sleeps and the agent restart are left out: the platform
// answers at once.
#include "IndexFixture.h"
#include "WallpaperEngine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int displays = 20;
constexpr int spaces = 50;
constexpr int payloadBytes = 2048;
constexpr int runs = 21;

class InstantPlatform : public WallpaperPlatform
{
public:
    QList<Display> displays() const override { return {{QStringLiteral("DP-1"), QRect(0, 0, 2560, 1440), true}}; }
    std::optional<QString> setDesktopImage(const Display &, const QString &) override { return std::nullopt; }
    std::optional<QString> desktopImage(const Display &) const override { return std::nullopt; }
    std::optional<OperatingSystemVersion> systemVersion() const override { return std::nullopt; }
    QString systemVersionString() const override { return {}; }
    WallpaperWriterSupport storeWriterSupport(const QString &) const override { return WallpaperWriterSupport::supported(); }
    ProcessResult run(const QString &, const QStringList &) override { return {true, {}, 0, {}}; }
    void sleep(std::chrono::milliseconds) override {}
};

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Runs every piece of work once per round, the order rotating by one each round; the median
// milliseconds of each.
std::vector<double> interleavedMedians(const std::vector<std::function<void()>> &work)
{
    std::vector<std::vector<double>> samples(work.size());
    for (int round = 0; round < runs; ++round) {
        for (size_t step = 0; step < work.size(); ++step) {
            const size_t which = (step + size_t(round)) % work.size();
            QElapsedTimer timer;
            timer.start();
            work[which]();
            samples[which].push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::vector<double> medians;
    for (const auto &each : samples)
        medians.push_back(median(each));
    return medians;
}

}

int main()
{
    QLoggingCategory::setFilterRules(QStringLiteral("com.quenby.zarnova.engine.info=false"));
    QTemporaryDir dir;
    const WallpaperStore store(dir.filePath(QStringLiteral("Index.plist")));
    const QUrl oldImage = QUrl::fromLocalFile(QStringLiteral("/usr/share/backgrounds/old.jpg"));
    store.write(IndexFixture::makeIndex(displays, spaces, oldImage, payloadBytes).get());
    const qint64 size = QFile(store.indexURL()).size();

    const QString imagePath = dir.filePath(QStringLiteral("new.jpg"));
    QFile image(imagePath);
    if (!image.open(QIODevice::WriteOnly))
        return 1;
    image.write("jpeg");
    image.close();
    const QUrl imageURL = QUrl::fromLocalFile(imagePath);

    InstantPlatform platform;
    WallpaperEngine engine(store, platform, dir.filePath(QStringLiteral("Backups")));
    int nodes = 0;
    bool applied = true;
    const std::vector<double> medians = interleavedMedians({
        [&] {
            QFile in(store.indexURL());
            in.open(QIODevice::ReadOnly);
            const QByteArray bytes = in.readAll();
            QSaveFile out(store.indexURL());
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            out.commit();
        },
        [&] { store.write(store.read().get()); },
        [&] {
            const PlistPtr root = store.read();
            nodes = WallpaperStore::rewriteAllDesktops(imageURL, root.get());
            store.write(root.get());
        },
        [&] { applied = applied && engine.setAllSpaces(imageURL).kind() == AllSpacesOutcome::Kind::appliedAllSpaces; },
    });
    const double bytesFloor = medians[0], floor = medians[1], rewrite = medians[2], apply = medians[3];

    std::printf("index: %d displays x %d workspaces, %d Desktop nodes, %.2f MB; medians of %d interleaved rounds\n", displays,
                spaces, nodes, double(size) / (1024 * 1024), runs);
    std::printf("byte floor (read the bytes, write them with QSaveFile): %8.2f ms\n", bytesFloor);
    std::printf("parse floor (parse + serialise unchanged + write):      %8.2f ms  (%.2fx byte floor)\n", floor,
                floor / bytesFloor);
    std::printf("rewrite (parse + rewrite every node + write):           %8.2f ms  (%.2fx byte floor, %.2fx parse floor)\n",
                rewrite, rewrite / bytesFloor, rewrite / floor);
    std::printf("apply (backup, rewrite, write, verify; no sleeps):       %8.2f ms  (%.2fx byte floor, %.2fx parse floor)%s\n",
                apply, apply / bytesFloor, apply / floor, applied ? "" : "  [apply did not verify]");
    return applied ? 0 : 1;
}
