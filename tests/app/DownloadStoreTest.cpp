/*
 * Runs the download service against a local store fixture, with one account signed in and granted
 * w1 by init. Each test drives downloadWallpaper through a coroutine helper that turns any thrown
 * exception into the controller's user-facing message. It then checks the files on disk, the cache
 * lookups, the progress reports and the store's per-path request counts. Faults are posted to the
 * store's dev endpoint before the download starts. Qt Test calls init and cleanup around every
 * test and every data row, so each one gets a fresh store, folder and service.
 */
#include "APIError.h"
#include "DownloadService.h"
#include "FakeAuthorizer.h"
#include "StoreFixture.h"
#include "WallpaperController.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

// Downloads from the local store as a signed-in owner: the archive it builds from the originals,
// its refusals, its injected faults and its request counts.
class DownloadStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ownerDownloadsTheOriginals();
    void simultaneousDownloadsMakeOneRequest();
    void refusalsChangeNothingOnDisk_data();
    void refusalsChangeNothingOnDisk();

private:
    // An id the store does not know gets a made-up slug, so its request still goes out.
    QString slugOf(const QString &id)
    {
        const QString slug = m_store->store().context().db().scalar(
            QStringLiteral("SELECT slug FROM wallpapers WHERE id = ?"), {id}).toString();
        // For example, an unknown w9 becomes "unknown-w9", because toString on a missing row's
        // value gives an empty string.
        return slug.isEmpty() ? QStringLiteral("unknown-") + id : slug;
    }
    int requestsFor(const QString &path);
    void injectFault(const QJsonObject &fault);
    // What the download threw, as the controller would show it; none on success.
    std::optional<QString> download(const QString &id);
    QStringList filesBelowWallpapers() const;

    // Recreated per test. m_network and m_auth are plain members that outlive every service built
    // on them.
    std::unique_ptr<StoreFixture> m_store;
    std::unique_ptr<QTemporaryDir> m_data;
    QNetworkAccessManager m_network;
    FakeAuthorizer m_auth;
    std::unique_ptr<DownloadService> m_downloads;
};

void DownloadStoreTest::init()
{
    m_store = std::make_unique<StoreFixture>();
    m_data = std::make_unique<QTemporaryDir>();
    // Points ZN_SITE_URL at this fixture's base URL before the service is constructed.
    qputenv("ZN_SITE_URL", m_store->store().baseUrl().toUtf8());
    const QJsonObject session = m_store->signIn(QStringLiteral("owner@example.com"));
    // FakeAuthorizer sends this as the bearer token, so downloads go out as the signed-in account.
    m_auth.token = session.value(QStringLiteral("access_token")).toString().toUtf8();
    const QString user = session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
    // Only w1 is granted here. The 403 row depends on w3 staying ungranted for this account.
    m_store->store().context().db().run(
        QStringLiteral("INSERT INTO user_wallpaper_entitlements VALUES (?, 'w1', '2026-01-01T00:00:00.000Z')"), {user});
    // Originals land under Wallpapers inside the temporary directory. The time-out row's 20 s
    // delay is below the 60 s limit, so it can only fail through the 500 ms one.
    m_downloads = std::make_unique<DownloadService>(m_auth, m_network, m_data->filePath(QStringLiteral("Wallpapers")),
                                                    DownloadTimeouts{std::chrono::milliseconds(500), std::chrono::seconds(60)});
}

void DownloadStoreTest::cleanup()
{
    // The service goes first, while the store it talks to still exists.
    m_downloads.reset();
    m_store.reset();
}

int DownloadStoreTest::requestsFor(const QString &path)
{
    // The dev endpoint answers a JSON object from path to count. A path never requested is absent,
    // so toInt gives 0.
    return m_store->send("GET", QStringLiteral("/__dev/requests")).object().value(path).toInt();
}

void DownloadStoreTest::injectFault(const QJsonObject &fault)
{
    // QCOMPARE returns from this helper on failure, so a rejected fault stops only the helper. The
    // calling test carries on.
    QCOMPARE(m_store->send("POST", QStringLiteral("/__dev/faults"), QJsonDocument(fault).toJson()).status, 201);
}

std::optional<QString> DownloadStoreTest::download(const QString &id)
{
    std::optional<QString> failure;
    // The exception is caught inside the coroutine, so waitFor only spins the event loop until the
    // task ends and never sees it.
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            auto running = m_downloads->downloadWallpaper(id, slugOf(id));
            co_await running;
        } catch (...) {
            // failure is set only here, so it stays nullopt when the download succeeds.
            failure = WallpaperController::friendlyDownloadFailure(std::current_exception());
        }
    }());
    return failure;
}

QStringList DownloadStoreTest::filesBelowWallpapers() const
{
    QStringList files;
    // Walks the whole temporary directory, hidden files and subfolders included, so any partial
    // file anywhere is listed. Directories themselves are not listed, so an empty folder does not
    // count.
    QDirIterator it(m_data->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(m_data->path()).relativeFilePath(it.next());
    return files;
}

void DownloadStoreTest::ownerDownloadsTheOriginals()
{
    QList<double> progress;
    // Records a value for every change while w1 is in the progress map, so the checks below see
    // each reported fraction in order.
    connect(m_downloads.get(), &DownloadService::progressChanged, this, [&] {
        if (m_downloads->progress().contains(QStringLiteral("w1")))
            progress << m_downloads->progress().value(QStringLiteral("w1"));
    });

    QCOMPARE(download(QStringLiteral("w1")), std::nullopt);

    const QString slug = slugOf(QStringLiteral("w1"));
    QVERIFY(m_downloads->isDownloaded(slug));
    const std::optional<QUrl> landscape = m_downloads->cachedImage(slug, Orientation::landscape);
    const std::optional<QUrl> portrait = m_downloads->cachedImage(slug, Orientation::portrait);
    QVERIFY(landscape && portrait);
    // The part before the last dot must end in "-2": for "name-2.jpg", section(u'.', 0, -2) yields
    // "name-2".
    QVERIFY(portrait->fileName().section(u'.', 0, -2).endsWith(QStringLiteral("-2")));
    QVERIFY(QFileInfo(landscape->toLocalFile()).size() > 0);
    // The downloaded archive must not remain in the wallpaper's folder once it is unpacked.
    QVERIFY(!QFile::exists(m_downloads->localFolder(slug)->toLocalFile() + QStringLiteral("/download.zip")));
    QVERIFY(progress.size() >= 2);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    // Progress must rise steadily and never report a value between 0.99 and 1.0. 1.0 itself is
    // allowed.
    QVERIFY(std::all_of(progress.begin(), progress.end(), [](double f) { return f <= 0.99 || f == 1.0; }));
    // The entry is gone from the map once the download has finished.
    QCOMPARE(m_downloads->progressMap(), QVariantMap());
}

void DownloadStoreTest::simultaneousDownloadsMakeOneRequest()
{
    const QString slug = slugOf(QStringLiteral("w1"));
    std::optional<QUrl> first, second;
    auto one = [&]() -> QCoro::Task<> {
        auto running = m_downloads->downloadWallpaper(QStringLiteral("w1"), slug);
        first = co_await running;
    };
    // QCoro tasks start eagerly, so both downloadWallpaper calls are made before either is
    // awaited. The second call overlaps the first.
    auto a = one();
    auto two = [&]() -> QCoro::Task<> {
        auto running = m_downloads->downloadWallpaper(QStringLiteral("w1"), slug);
        second = co_await running;
    };
    auto b = two();
    QCoro::waitFor(a);
    QCoro::waitFor(b);
    QVERIFY(first);
    QCOMPARE(first, second);
    // Both callers got the same result from a single request to the store.
    QCOMPARE(requestsFor(QStringLiteral("/api/download/w1")), 1);
}

void DownloadStoreTest::refusalsChangeNothingOnDisk_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("message");

    const QJsonObject none;
    // Replaces the valid token with one the store rejects. Every other row leaves the column
    // empty.
    QTest::newRow("401: rejected session") << "w1" << QByteArray("not-a-token") << none
                                           << "Your session expired — sign in again to download this wallpaper.";
    QTest::newRow("403: not owned") << "w3" << QByteArray() << none
                                    << "This account doesn't own this wallpaper (or the subscription that unlocks it).";
    QTest::newRow("404: unknown") << "w9" << QByteArray() << none
                                  << "That download isn't available right now — please contact support.";
    // Holds every response under /api/download/ for 20 s.
    QTest::newRow("time-out") << "w1" << QByteArray()
                              << QJsonObject{{"prefix", "/api/download/"}, {"kind", "delay"}, {"delay_ms", 20000}}
                              << "Download failed — check your internet connection and try again.";
    QTest::newRow("cut short") << "w1" << QByteArray() << QJsonObject{{"prefix", "/api/download/"}, {"kind", "truncate"}}
                               << "Download failed — check your internet connection and try again.";
    QTest::newRow("503") << "w1" << QByteArray() << QJsonObject{{"prefix", "/api/download/"}, {"status", 503}}
                         << "Download failed (HTTP 503). Please try again.";
}

void DownloadStoreTest::refusalsChangeNothingOnDisk()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, token);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, message);
    // An empty token keeps the session from init, not a signed-out state.
    if (!token.isEmpty())
        m_auth.token = token;
    if (!fault.isEmpty())
        injectFault(fault);

    QCOMPARE(download(id), message);

    // Every row must leave nothing on disk, not even a partial archive.
    QCOMPARE(filesBelowWallpapers(), QStringList());
    QVERIFY(!m_downloads->isDownloaded(slugOf(id)));
    QCOMPARE(m_downloads->progressMap(), QVariantMap());
}

QTEST_GUILESS_MAIN(DownloadStoreTest)
#include "DownloadStoreTest.moc"
