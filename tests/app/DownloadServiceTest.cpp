/*
 * Tests DownloadService against a RawHttpServer whose reply for each /api/download/<id> path is
 * set by the test, with a fresh temporary root, network manager and service for each test.
 * ZN_SITE_URL points the service at that server, and FakeAuthorizer supplies the token that makes
 * the service signed in. The download helpers turn a thrown error either into its text or into an
 * exception rethrown outside the coroutine, so tests can compare messages or catch typed errors.
 * Cases cover choosing cached images, unpacking, encoding and checking ids and slugs, joining
 * concurrent downloads, failures that move nothing, a bad archive, and purging and measuring the
 * cache.
 */
#include "APIError.h"
#include "ArchiveError.h"
#include "DownloadService.h"
#include "FakeAuthorizer.h"
#include "FileSystemError.h"
#include "RawHttpServer.h"
#include "ZipWriter.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The download service against a server whose answers each test sets, in a temporary
// wallpapers folder.
class DownloadServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void choosesImage_data();
    void choosesImage();
    void downloadsAndUnpacks();
    void idIsOnePathSegment_data();
    void idIsOnePathSegment();
    void idThatIsNoPathSegmentMakesNoRequest_data();
    void idThatIsNoPathSegmentMakesNoRequest();
    void joinsConcurrentRequestsForOneSlug();
    void statusOtherThan200MovesNothing();
    void signedOutMakesNoRequest();
    void slugThatIsNoFolderNameTouchesNothing_data();
    void slugThatIsNoFolderNameTouchesNothing();
    void badArchiveKeepsItAndNextSuccessReplacesIt();
    void purgeAndStorageTotal();

private:
    QString wallpapers() const { return m_root->filePath(QStringLiteral("Wallpapers")); }
    // Writes the entries to a zip in the temporary root and returns its bytes, or an empty array
    // when writing fails.
    QByteArray zip(const QList<ZipEntry> &entries) const;
    void serve(const QString &id, const QByteArray &answer);
    // Runs one download; the error's text when it threw.
    QCoro::Task<std::optional<QString>> download(QString id, QString slug);
    // The same, rethrowing what the download threw (QCoro::waitFor does not end on an exception).
    void downloadOrThrow(const QString &id, const QString &slug);

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<RawHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    FakeAuthorizer m_auth;
    std::unique_ptr<DownloadService> m_service;
};

void DownloadServiceTest::init()
{
    // The old service refers to the old network manager and to m_auth, so it goes first, before
    // the manager it uses is replaced.
    m_service.reset();
    m_root = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<RawHttpServer>();
    m_network = std::make_unique<QNetworkAccessManager>();
    // Set before the service is built, pointing the site URL at this test's server.
    qputenv("ZN_SITE_URL", m_server->url(QStringLiteral("/")).toString().toUtf8());
    // A non-empty token means signed in; signedOutMakesNoRequest clears it.
    m_auth.token = "test-token";
    m_service = std::make_unique<DownloadService>(m_auth, *m_network, wallpapers());
}

QByteArray DownloadServiceTest::zip(const QList<ZipEntry> &entries) const
{
    const QString path = m_root->filePath(QStringLiteral("made.zip"));
    if (!writeZip(path, entries))
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void DownloadServiceTest::serve(const QString &id, const QByteArray &answer)
{
    // Each call replaces the reply for that id's download path with the single given answer.
    m_server->answer(QStringLiteral("/api/download/") + id, {answer});
}

QCoro::Task<std::optional<QString>> DownloadServiceTest::download(QString id, QString slug)
{
    // Any std::exception becomes its text, so waitFor yields a comparable value rather than ending
    // on a throw.
    try {
        auto download = m_service->downloadWallpaper(id, slug);
        co_await download;
        co_return std::nullopt;
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
}

void DownloadServiceTest::downloadOrThrow(const QString &id, const QString &slug)
{
    std::exception_ptr failure;
    // The coroutine stores whatever was thrown, and it is rethrown after waitFor returns so tests
    // can catch the exact error type.
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            auto download = m_service->downloadWallpaper(id, slug);
            co_await download;
        } catch (...) {
            failure = std::current_exception();
        }
    }());
    if (failure)
        std::rethrow_exception(failure);
}

void DownloadServiceTest::choosesImage_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("landscape");
    QTest::addColumn<QString>("portrait");

    // Rows: a plain base name is landscape and a "-2" suffix is portrait, matched in any letter
    // case; a lone image serves both orientations; only top-level image files count, so an archive
    // or a subfolder image yields nothing.
    QTest::newRow("pair") << QStringList{"a.jpg", "a-2.JPG"} << "a.jpg" << "a-2.JPG";
    QTest::newRow("portrait only") << QStringList{"a-2.heic"} << "a-2.heic" << "a-2.heic";
    QTest::newRow("landscape only") << QStringList{"a.png"} << "a.png" << "a.png";
    QTest::newRow("other files ignored") << QStringList{"notes.txt", "b.jpeg"} << "b.jpeg" << "b.jpeg";
    QTest::newRow("archive only") << QStringList{"download.zip"} << QString() << QString();
    QTest::newRow("images only in a subfolder") << QStringList{"sub/a.jpg"} << QString() << QString();
    QTest::newRow("empty folder") << QStringList{} << QString() << QString();
}

void DownloadServiceTest::choosesImage()
{
    QFETCH(QStringList, files);
    QFETCH(QString, landscape);
    QFETCH(QString, portrait);
    const QString folder = wallpapers() + QStringLiteral("/slug");
    // The subfolder exists in every row, so only the files placed in it make a difference.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
    for (const QString &name : files) {
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Reduces an optional URL to its file name, with no image giving an empty string.
    auto name = [](const std::optional<QUrl> &url) { return url ? url->fileName() : QString(); };

    QCOMPARE(name(m_service->cachedImage(QStringLiteral("slug"), Orientation::landscape)), landscape);
    QCOMPARE(name(m_service->cachedImage(QStringLiteral("slug"), Orientation::portrait)), portrait);
    // A slug counts as downloaded exactly when a landscape image is found.
    QCOMPARE(m_service->isDownloaded(QStringLiteral("slug")), !landscape.isEmpty());
    QVERIFY(!m_service->cachedImage(QStringLiteral("missing"), Orientation::landscape));
    QVERIFY(!m_service->localFolder(QStringLiteral("missing")));
}

void DownloadServiceTest::downloadsAndUnpacks()
{
    // A successful reply whose zip holds a landscape and a portrait image.
    serve(QStringLiteral("w1"), RawHttpServer::withLength(200, zip({{"a.jpg", "land"}, {"a-2.jpg", "port"}})));
    QList<QVariantMap> seen;
    // Records the progress map at every change so its first and last states can be checked.
    connect(m_service.get(), &DownloadService::progressChanged, this, [&] { seen << m_service->progressMap(); });

    const QUrl folder = QCoro::waitFor(m_service->downloadWallpaper(QStringLiteral("w1"), QStringLiteral("plate")));

    // The folder is named after the slug, not the id.
    QCOMPARE(folder, QUrl::fromLocalFile(wallpapers() + QStringLiteral("/plate")));
    QCOMPARE(QDir(folder.toLocalFile()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"a-2.jpg", "a.jpg"}));
    QVERIFY(m_service->isDownloaded(QStringLiteral("plate")));
    QVERIFY(!seen.isEmpty());
    // Progress starts at 0.0 under the id, stays at or below 1.0, and the map is empty once the
    // download ends.
    QCOMPARE(seen.first().value(QStringLiteral("w1")), QVariant(0.0));
    QCOMPARE(seen.last(), QVariantMap());
    for (const QVariantMap &map : seen.mid(0, seen.size() - 1))
        QVERIFY(map.value(QStringLiteral("w1")).toDouble() <= 1.0);
}

void DownloadServiceTest::idIsOnePathSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("segment");
    QTest::newRow("plain") << "w1" << "w1";
    // The id is percent-encoded as one path segment; "a/b" must reach "/api/download/a%2Fb", and
    // since the server answers only that exact path, one successful request proves the encoding.
    QTest::newRow("slash") << "a/b" << "a%2Fb";
    QTest::newRow("dot segments") << "../../x" << "..%2F..%2Fx";
    QTest::newRow("query and fragment") << "a?b#c" << "a%3Fb%23c";
    QTest::newRow("non-ASCII") << "é" << "%C3%A9";
}

void DownloadServiceTest::idIsOnePathSegment()
{
    QFETCH(QString, id);
    QFETCH(QString, segment);
    serve(segment, RawHttpServer::withLength(200, zip({{"a.jpg", "land"}})));
    QCOMPARE(QCoro::waitFor(download(id, QStringLiteral("plate"))), std::nullopt);
    QCOMPARE(m_server->requests(), 1);
}

void DownloadServiceTest::idThatIsNoPathSegmentMakesNoRequest_data()
{
    QTest::addColumn<QString>("id");
    // Empty, "." and ".." fail with an APIError of status -1 before any request is made.
    QTest::newRow("empty") << "";
    QTest::newRow("itself") << ".";
    QTest::newRow("parent") << "..";
}

void DownloadServiceTest::idThatIsNoPathSegmentMakesNoRequest()
{
    QFETCH(QString, id);
    const QString expected = APIError(-1, QStringLiteral("\"%1\" is not a wallpaper id").arg(id)).description();
    QCOMPARE(QCoro::waitFor(download(id, QStringLiteral("plate"))), expected);
    QCOMPARE(m_server->requests(), 0);
    // A rejected id must not leave a folder behind.
    QVERIFY(!QFileInfo::exists(wallpapers() + QStringLiteral("/plate")));
}

void DownloadServiceTest::joinsConcurrentRequestsForOneSlug()
{
    serve(QStringLiteral("w1"), RawHttpServer::withLength(200, zip({{"a.jpg", "land"}})));
    std::optional<QUrl> first, second;
    auto one = [&]() -> QCoro::Task<> {
        auto download = m_service->downloadWallpaper(QStringLiteral("w1"), QStringLiteral("plate"));
        first = co_await download;
    };
    auto two = [&]() -> QCoro::Task<> {
        auto download = m_service->downloadWallpaper(QStringLiteral("w1"), QStringLiteral("plate"));
        second = co_await download;
    };
    // Both downloads start before either is awaited, so the second joins the one already running:
    // a single request, and the same folder for both.
    auto a = one();
    auto b = two();
    QCoro::waitFor(a);
    QCoro::waitFor(b);
    QCOMPARE(m_server->requests(), 1);
    QVERIFY(first);
    QCOMPARE(first, second);

    // Failures are shared too, and the next attempt starts afresh.
    serve(QStringLiteral("w1"), RawHttpServer::withLength(403, "no"));
    auto c = download("w1", "plate");
    auto d = download("w1", "plate");
    QCOMPARE(QCoro::waitFor(c), QCoro::waitFor(d));
    QCOMPARE(m_server->requests(), 2);
    // The next call makes a new request; the reply is still 403, so the optional holds an error
    // text, which QVERIFY accepts as true.
    QVERIFY(QCoro::waitFor(download("w1", "plate")));
    QCOMPARE(m_server->requests(), 3);
}

void DownloadServiceTest::statusOtherThan200MovesNothing()
{
    // A 404 fails even though its body is a valid zip, and the error body is the service's own
    // "download failed", not the server's.
    serve(QStringLiteral("w1"), RawHttpServer::withLength(404, zip({{"a.jpg", "land"}})));
    try {
        downloadOrThrow(QStringLiteral("w1"), QStringLiteral("plate"));
        QFAIL("no error");
    } catch (const APIError &error) {
        QCOMPARE(error.status(), 404);
        QCOMPARE(error.body(), QStringLiteral("download failed"));
    }
    // entryList of a missing folder is also empty, so the folder may be absent or empty.
    QCOMPARE(QDir(wallpapers() + "/plate").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(m_service->progressMap(), QVariantMap());
}

void DownloadServiceTest::signedOutMakesNoRequest()
{
    // With no token the download fails as 401 "not signed in" without contacting the server.
    m_auth.token.clear();
    try {
        downloadOrThrow(QStringLiteral("w1"), QStringLiteral("plate"));
        QFAIL("no error");
    } catch (const APIError &error) {
        QCOMPARE(error.status(), 401);
        QCOMPARE(error.body(), QStringLiteral("not signed in"));
    }
    QCOMPARE(m_server->requests(), 0);
    QCOMPARE(m_service->progressMap(), QVariantMap());
}

void DownloadServiceTest::slugThatIsNoFolderNameTouchesNothing_data()
{
    QTest::addColumn<QString>("slug");
    QTest::newRow("parent") << "..";
    QTest::newRow("beside") << "../Elsewhere";
    QTest::newRow("deeper") << "a/b";
    QTest::newRow("itself") << ".";
    QTest::newRow("empty") << "";
    // A slug with an embedded NUL character.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
}

void DownloadServiceTest::slugThatIsNoFolderNameTouchesNothing()
{
    // An unpacked download replaces its folder: ".." would replace the app's whole data folder.
    QFETCH(QString, slug);
    QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("Elsewhere"))));
    QVERIFY(QDir().mkpath(wallpapers() + QStringLiteral("/a/b")));
    for (const QString &image : {m_root->filePath(QStringLiteral("keep.jpg")), wallpapers() + QStringLiteral("/keep.jpg"),
                                 wallpapers() + QStringLiteral("/a/b/keep.jpg")}) {
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // Lists every path under the root recursively and sorted, so any file created, moved or
    // removed shows up in the comparison.
    const auto content = [&] {
        QStringList paths;
        QDirIterator it(m_root->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        return paths;
    };
    serve(QStringLiteral("w1"), RawHttpServer::withLength(200, zip({{"a.jpg", "land"}})));
    const QStringList before = content();

    // An invalid slug is also never reported as downloaded and has no local folder.
    QVERIFY(!m_service->isDownloaded(slug));
    QCOMPARE(m_service->localFolder(slug), std::nullopt);
    try {
        downloadOrThrow(QStringLiteral("w1"), slug);
        QFAIL("no error");
    } catch (const FileSystemError &error) {
        // The FileSystemError names the slug in quotes.
        QCOMPARE(error.description(), QStringLiteral("\"%1\" is not a folder name").arg(slug));
    }
    // The slug is checked before any request is made.
    QCOMPARE(m_server->requests(), 0);
    QCOMPARE(content(), before);
    QCOMPARE(m_service->progressMap(), QVariantMap());
}

void DownloadServiceTest::badArchiveKeepsItAndNextSuccessReplacesIt()
{
    // A 200 reply whose body is HTML rather than a zip.
    serve(QStringLiteral("w1"), RawHttpServer::withLength(200, "<html>not a zip</html>"));
    try {
        downloadOrThrow(QStringLiteral("w1"), QStringLiteral("plate"));
        QFAIL("no error");
    } catch (const ArchiveError &error) {
        QCOMPARE(ArchiveError::domain, QStringLiteral("zn.download"));
        QVERIFY(error.code() != 0);
        QCOMPARE(error.description(), QStringLiteral("Failed to expand download"));
    }
    const QString folder = wallpapers() + QStringLiteral("/plate");
    // The downloaded archive is kept as download.zip, and the only thing created under the
    // wallpapers folder is plate; since it holds no image the slug is not downloaded.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"download.zip"});
    QVERIFY(!m_service->isDownloaded(QStringLiteral("plate")));
    QCOMPARE(QDir(wallpapers()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"plate"});

    serve(QStringLiteral("w1"), RawHttpServer::withLength(200, zip({{"a.jpg", "land"}})));
    QCoro::waitFor(m_service->downloadWallpaper(QStringLiteral("w1"), QStringLiteral("plate")));
    // A later successful download replaces the folder's contents, so download.zip is gone.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a.jpg"});
}

void DownloadServiceTest::purgeAndStorageTotal()
{
    QCOMPARE(QCoro::waitFor(m_service->cacheSizeBytes()), 0);
    m_service->purgeCache();
    // Purging with nothing cached still leaves the wallpapers folder in place as a directory.
    QVERIFY(QFileInfo(wallpapers()).isDir());
    QCOMPARE(QCoro::waitFor(m_service->cacheSizeBytes()), 0);

    QVERIFY(QDir().mkpath(wallpapers() + QStringLiteral("/a/sub")));
    QFile one(wallpapers() + QStringLiteral("/a/x.jpg"));
    QVERIFY(one.open(QIODevice::WriteOnly));
    one.write(QByteArray(1000, 'x'));
    one.close();
    QFile two(wallpapers() + QStringLiteral("/a/sub/y.jpg"));
    QVERIFY(two.open(QIODevice::WriteOnly));
    two.write(QByteArray(234, 'y'));
    two.close();
    // The size counts files in nested folders: 1000 + 234 = 1234 bytes.
    QCOMPARE(QCoro::waitFor(m_service->cacheSizeBytes()), 1234);

    m_service->purgeCache();
    // Purge empties the wallpapers folder, so the slug no longer counts as downloaded.
    QCOMPARE(QDir(wallpapers()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!m_service->isDownloaded(QStringLiteral("a")));
}

QTEST_GUILESS_MAIN(DownloadServiceTest)
#include "DownloadServiceTest.moc"
