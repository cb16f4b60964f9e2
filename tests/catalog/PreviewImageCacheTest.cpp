/*
 * Tests PreviewImageCache's three layers: an in-memory layer keyed by path and pixel size, a disk
 * folder with one file per preview path, and a download through a URL that a resolver coroutine
 * supplies on demand. Each test gets a new fixture store and a new temporary folder. In that store
 * the w1 and w4 previews are real 800×450 JPEGs and w2's is text. Counting resolver calls and the
 * store's signed-download requests shows whether a load was shared, served from disk or fetched
 * again. A log capture checks what each failure reports, and the static helpers are tested
 * directly.
 */
#include "Await.h"
#include "LogCapture.h"
#include "PreviewImageCache.h"
#include "PreviewFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString w1 = QStringLiteral("w1/landscape.jpg");
const QString w2 = QStringLiteral("w2/landscape.jpg");
const QString w4 = QStringLiteral("w4/landscape.jpg");

}

class PreviewImageCacheTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> m_store;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Counts the runs of every resolver made by resolverTo in the current test; init sets it back
    // to 0.
    int m_resolverCalls = 0;

    QString cacheDir() const { return m_folder->filePath(QStringLiteral("Previews")); }

    // Has the store's preview-urls endpoint sign path and returns that URL; if the answer lacks
    // the path, the URL is empty.
    QUrl signedURL(const QString &path)
    {
        const QJsonObject answer = m_store->send("POST", QStringLiteral("/api/preview-urls"),
                                                 QJsonDocument(QJsonObject{{QStringLiteral("paths"), QJsonArray{path}}}).toJson())
                                       .object();
        return QUrl(answer.value(QStringLiteral("urls")).toObject().value(path).toString());
    }

    // Builds a resolver that counts each call and yields url; with nullopt, any load that reaches
    // the resolver has nothing to download.
    PreviewImageCache::URLResolver resolverTo(std::optional<QUrl> url)
    {
        return [this, url]() -> QCoro::Task<std::optional<QUrl>> {
            ++m_resolverCalls;
            std::optional<QUrl> resolved = url; // a copy: QCoro 0.8 moves from what co_return names
            co_return resolved;
        };
    }

    // How many times the store served the signed download for this preview path.
    int storageRequests(const QString &path)
    {
        return m_store->send("GET", QStringLiteral("/__dev/requests")).object().value(QStringLiteral("/storage/v1/object/sign/previews/") + path).toInt();
    }

    // Installs a store fault for requests under this preview's signed-download path; the caller's
    // object gives the fault's kind and settings.
    void addFault(const QString &path, const QJsonObject &fault)
    {
        QJsonObject body = fault;
        body.insert(QStringLiteral("prefix"), QStringLiteral("/storage/v1/object/sign/previews/") + path);
        m_store->send("POST", QStringLiteral("/__dev/faults"), QJsonDocument(body).toJson());
    }

private slots:
    void init()
    {
        StoreOptions options;
        options.seedCatalog = seedWithImages;
        m_store = std::make_unique<StoreFixture>(options);
        m_folder = std::make_unique<QTemporaryDir>();
        m_resolverCalls = 0;
    }

    void keysAndFileNames()
    {
        // The key drops the fraction of the size: 480.5 gives #480, not #481.
        QCOMPARE(PreviewImageCache::memoryKey(w1, 480.5), QStringLiteral("w1/landscape.jpg#480"));
        QCOMPARE(PreviewImageCache::memoryKey(w1, 240), QStringLiteral("w1/landscape.jpg#240"));
        // The file name is 64 hex digits with no slash, so every preview is one flat file in the
        // folder.
        QCOMPARE(PreviewImageCache::fileName(QStringLiteral("abc")),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }

    void downsample_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("maxPixel");
        QTest::addColumn<QSize>("expected");
        // The longer side is brought to maxPixel and the shorter scaled with it: 800×450 at 400
        // gives 400×225.
        QTest::newRow("to the longer side") << jpeg(QSize(800, 450)) << 400.0 << QSize(400, 225);
        // A maxPixel below 64 is treated as 64: 800×450 becomes 64×36.
        QTest::newRow("64 is the floor") << jpeg(QSize(800, 450)) << 10.0 << QSize(64, 36);
        // An image already within maxPixel keeps its size.
        QTest::newRow("never enlarged") << jpeg(QSize(200, 100)) << 480.0 << QSize(200, 100);
        // The EXIF rotation is applied before scaling: 200×100 turned a quarter is 100×200, and at
        // 100 that gives 50×100.
        QTest::newRow("orientation applied") << jpeg(QSize(200, 100), QImageIOHandler::TransformationRotate90) << 100.0
                                             << QSize(50, 100);
    }

    void downsample()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, maxPixel);
        QFETCH(QSize, expected);
        const std::optional<QImage> image = PreviewImageCache::downsample(bytes, maxPixel);
        QVERIFY(image);
        QCOMPARE(image->size(), expected);
    }

    void downsampleRefusesWhatIsNoImage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("preview w2");
        QTest::newRow("empty") << QByteArray();
        // A JPEG cut after 40 bytes must be refused, not decoded in part.
        QTest::newRow("truncated jpeg") << jpeg(QSize(800, 450)).left(40);
    }

    void downsampleRefusesWhatIsNoImage()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!PreviewImageCache::downsample(bytes, 240));
    }

    void concurrentRequestsShareOneLoad()
    {
        PreviewImageCache cache(cacheDir());
        const auto resolver = resolverTo(signedURL(w1));
        // Both tasks exist before either is awaited, so the second request finds the first load
        // under way.
        QCoro::Task<std::optional<QImage>> first = cache.image(w1, 240, resolver);
        QCoro::Task<std::optional<QImage>> second = cache.image(w1, 240, resolver);
        const std::optional<QImage> a = awaitTask(std::move(first));
        const std::optional<QImage> b = awaitTask(std::move(second));
        QVERIFY(a && b);
        QCOMPARE(a->size(), QSize(240, 135));
        QCOMPARE(*a, *b);
        // One resolve and one download served both callers.
        QCOMPARE(m_resolverCalls, 1);
        QCOMPARE(storageRequests(w1), 1);
    }

    // A view asks again at its laid-out size while the first size still loads: one download.
    void sizesLoadingTogetherShareOneDownload()
    {
        PreviewImageCache cache(cacheDir());
        const auto resolver = resolverTo(signedURL(w1));
        // Two sizes asked together share one download and are downsampled apart: 800×450 gives
        // 128×72 and 480×270.
        QCoro::Task<std::optional<QImage>> small = cache.image(w1, 128, resolver);
        QCoro::Task<std::optional<QImage>> large = cache.image(w1, 480, resolver);
        const std::optional<QImage> a = awaitTask(std::move(small));
        const std::optional<QImage> b = awaitTask(std::move(large));
        QVERIFY(a && b);
        QCOMPARE(a->size(), QSize(128, 72));
        QCOMPARE(b->size(), QSize(480, 270));
        QCOMPARE(m_resolverCalls, 1);
        QCOMPARE(storageRequests(w1), 1);
    }

    void sizesShareTheDiskFileButNotTheMemoryEntry()
    {
        PreviewImageCache cache(cacheDir());
        QCOMPARE(awaitTask(cache.image(w1, 240, resolverTo(signedURL(w1))))->size(), QSize(240, 135));
        // This resolver has no URL, so 480 can only come from the disk file the 240 load wrote;
        // memory keys differ by size, so this is a new decode.
        QCOMPARE(awaitTask(cache.image(w1, 480, resolverTo(std::nullopt)))->size(), QSize(480, 270));
        QCOMPARE(m_resolverCalls, 1);
        // The folder holds a single file named from the path alone, whatever the size.
        QCOMPARE(QDir(cacheDir()).entryList(QDir::Files), QStringList{PreviewImageCache::fileName(w1)});
        QCOMPARE(storageRequests(w1), 1);
    }

    void anotherLaunchReadsTheDiskWithoutResolving()
    {
        {
            // Scoped so the first cache is gone before the second opens the same folder, as on a
            // new launch.
            PreviewImageCache first(cacheDir());
            QVERIFY(awaitTask(first.image(w1, 240, resolverTo(signedURL(w1)))));
        }
        PreviewImageCache second(cacheDir());
        const std::optional<QImage> image = awaitTask(second.image(w1, 240, resolverTo(std::nullopt)));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(240, 135));
        // Still 1: the second cache never called its resolver.
        QCOMPARE(m_resolverCalls, 1);
    }

    void noURLGivesNoImageSilently()
    {
        LogCapture log;
        PreviewImageCache cache(cacheDir());
        // Having no URL is not an error: no image and no log line.
        QVERIFY(!awaitTask(cache.image(w1, 240, resolverTo(std::nullopt))));
        QCOMPARE(log.lines(), QStringList());
    }

    void refusedFetchLogsTheStatusAndWritesNothing()
    {
        // The store answers this preview's download with HTTP 403.
        addFault(w1, {{QStringLiteral("kind"), QStringLiteral("status")}, {QStringLiteral("status"), 403}});
        LogCapture log;
        PreviewImageCache cache(cacheDir());
        const auto resolver = resolverTo(signedURL(w1));
        QVERIFY(!awaitTask(cache.image(w1, 240, resolver)));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.images [error] preview fetch w1/landscape.jpg → HTTP 403")});
        QVERIFY(QDir(cacheDir()).isEmpty());
        // Nothing about the failure is remembered.
        QVERIFY(awaitTask(cache.image(w1, 240, resolver)));
        // Two resolver calls: the second request resolved and fetched again rather than reusing
        // the earlier failure.
        QCOMPARE(m_resolverCalls, 2);
    }

    void droppedFetchLogsTheFailure()
    {
        // Qt resends a GET once when the connection drops before an answer.
        addFault(w1, {{QStringLiteral("kind"), QStringLiteral("drop")}, {QStringLiteral("count"), 3}});
        LogCapture log;
        PreviewImageCache cache(cacheDir());
        // The drop fault outlasts Qt's one resend, so the fetch fails, and the whole failure gives
        // one error line.
        QVERIFY(!awaitTask(cache.image(w1, 240, resolverTo(signedURL(w1)))));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().first().startsWith(QStringLiteral("com.quenby.zarnova.images [error] preview fetch w1/landscape.jpg failed: ")),
                 qPrintable(log.lines().first()));
    }

    void bytesThatAreNoImageAreLoggedAndNotKept()
    {
        LogCapture log;
        PreviewImageCache cache(cacheDir());
        // w2's stored preview is text, so the download succeeds but decoding fails, and the bytes
        // are not written to disk.
        QVERIFY(!awaitTask(cache.image(w2, 240, resolverTo(signedURL(w2)))));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.images [error] preview decode failed for w2/landscape.jpg")});
        QVERIFY(QDir(cacheDir()).isEmpty());
    }

    void corruptDiskFileIsBypassedAndReplaced()
    {
        // The disk file the cache uses for w4.
        const QString file = QDir(cacheDir()).filePath(PreviewImageCache::fileName(w4));
        PreviewImageCache cache(cacheDir());
        {
            QFile corrupt(file);
            QVERIFY(corrupt.open(QIODevice::WriteOnly));
            // The first 100 bytes of a JPEG are written there before any load, so the disk read
            // cannot decode.
            corrupt.write(jpeg(QSize(800, 450)).left(100));
        }
        // The cache passes over the bad file and resolves and downloads once.
        QVERIFY(awaitTask(cache.image(w4, 240, resolverTo(signedURL(w4)))));
        QCOMPARE(m_resolverCalls, 1);
        // The file on disk now decodes, so the download replaced the cut bytes.
        QVERIFY(PreviewImageCache::downsample([&] {
            QFile written(file);
            written.open(QIODevice::ReadOnly);
            return written.readAll();
        }(), 64));
    }

    void folderThatCannotBeCreatedStillServesImages()
    {
        // A plain file named blocker makes blocker/Previews impossible to create as a folder; the
        // image must still come back from the download.
        QFile blocker(m_folder->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        PreviewImageCache cache(blocker.fileName() + QStringLiteral("/Previews"));
        QVERIFY(awaitTask(cache.image(w1, 240, resolverTo(signedURL(w1)))));
    }

    void pruning_data()
    {
        // Each row gives a file count and how many of the oldest files pruneDirectory must remove.
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("removedOldest");
        // Files of 10 MiB each, every one a minute younger than the one before.
        QTest::newRow("exactly 300 MiB stays") << 30 << 0;
        // 31 files of 10 MiB make 310 MiB; the nine oldest go, leaving 22 files or 220 MiB. 30
        // files, exactly 300 MiB, lose none.
        QTest::newRow("310 MiB down to 220 MiB") << 31 << 9;
    }

    void pruning()
    {
        QFETCH(int, files);
        QFETCH(int, removedOldest);
        const QString dir = cacheDir();
        QDir().mkpath(dir);
        // File i is stamped i minutes after a start one day back, so age order is index order.
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        QStringList names;
        // Names are f plus (i*7) mod files in two digits; for 31 files, i = 1 and 2 give f07 and
        // f14. 7 shares no factor with 30 or 31, so no name repeats.
        for (int i = 0; i < files; ++i) {
            // Listing order differs from age order, so the sort is what decides.
            const QString name = QStringLiteral("f%1").arg((i * 7) % files, 2, 10, QLatin1Char('0'));
            QFile file(QDir(dir).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize lengthens the file without writing its contents.
            QVERIFY(file.resize(10ll * 1024 * 1024)); // sparse: cheap to make
            QVERIFY(file.setFileTime(start.addSecs(60 * i), QFileDevice::FileModificationTime));
            names.append(name);
        }
        LogCapture log;
        PreviewImageCache::pruneDirectory(dir);
        QStringList kept = QDir(dir).entryList(QDir::Files, QDir::Name);
        // names is in age order, oldest first, so dropping the first removedOldest leaves the
        // survivors; they are sorted to match the listing by name.
        QStringList expected = names.mid(removedOldest);
        expected.sort();
        QCOMPARE(kept, expected);
        // Nothing is logged when no file goes; otherwise one info line gives the bytes kept, for
        // 22 files 22 × 10485760 = 230686720.
        if (removedOldest == 0)
            QCOMPARE(log.lines(), QStringList());
        else
            QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.images [info] pruned preview cache to %1 bytes")
                                                  .arg(qint64(files - removedOldest) * 10 * 1024 * 1024)});
    }
};

QTEST_GUILESS_MAIN(PreviewImageCacheTest)
#include "PreviewImageCacheTest.moc"
