/*
 * Drives WallpaperController without a real desktop. A FakeWallpaperPlatform records which file
 * each display receives, and a RawHttpServer answers the download service. A plist index and a
 * backup folder live in a temporary directory. init rebuilds all of these before each test.
 * controller() wires a new engine and controller over them, so a second call within one test sees
 * only what the first left in the settings file, the backups and the index. Tests run each
 * coroutine to its end with run, then read lastOutcome, canUndo, the fake's recorded images and
 * the server's request count.
 */
#include "DownloadService.h"
#include "FakeAuthorizer.h"
#include "FakeWallpaperPlatform.h"
#include "IndexFixture.h"
#include "LogCapture.h"
#include "Plist.h"
#include "RawHttpServer.h"
#include "WallpaperController.h"
#include "WallpaperEngine.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The controller over a scripted desktop (two displays), a store index in a sandbox and the
// download service against a server each test scripts.
class WallpaperControllerTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test. m_downloads is dropped first because it was built over the network
    // manager about to be replaced.
    void init();
    void scopeFromSettings_data();
    void scopeFromSettings();
    void picksFileForScreenShape_data();
    void picksFileForScreenShape();
    void thisSpaceMessages();
    void downloadFailures_data();
    void downloadFailures();
    void downloadsThenAppliesAndReportsMissingImage();
    void surpriseMe();
    void undoWithoutBackup();
    void allSpacesThenUndo();

private:
    // The size decides between the landscape and portrait files of a wallpaper; an empty optional
    // is the no-screen case.
    std::unique_ptr<WallpaperController> controller(std::optional<QSizeF> screen = QSizeF(2560, 1440));
    void putImages(const QString &slug, const QStringList &names);
    // Blocks in a local event loop until the coroutine ends, so the checks after it see the
    // finished result.
    void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RawHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    FakeAuthorizer m_auth;
    // Used to script and inspect the fake. m_platformOwner keeps it alive across controllers,
    // whose engines get only a reference.
    FakeWallpaperPlatform *m_platform = nullptr;
    std::unique_ptr<FakeWallpaperPlatform> m_platformOwner;
    std::unique_ptr<DownloadService> m_downloads;
    // One settings file serves every controller() call in a test, which is how scope and undo are
    // seen across a restart.
    QString m_settingsPath;
};

void WallpaperControllerTest::init()
{
    m_downloads.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<RawHttpServer>();
    m_network = std::make_unique<QNetworkAccessManager>();
    // Set after the new server exists, since the URL comes from it; the download service's
    // requests then reach this server.
    qputenv("ZN_SITE_URL", m_server->url(QStringLiteral("/")).toString().toUtf8());
    m_platformOwner = std::make_unique<FakeWallpaperPlatform>();
    m_platform = m_platformOwner.get();
    // Adds a 1920x1080 display at x 2560. The failure counts in thisSpaceMessages take the desktop
    // to have two displays.
    m_platform->scriptedDisplays.append({QStringLiteral("HDMI-1"), QRect(2560, 0, 1920, 1080), false});
    // Downloads land below Wallpapers/<slug>, the layout putImages imitates so a test can skip the
    // network.
    m_downloads = std::make_unique<DownloadService>(m_auth, *m_network, m_dir->filePath(QStringLiteral("Wallpapers")));
    m_settingsPath = m_dir->filePath(QStringLiteral("Zarnova.conf"));
    // The index path is Store/Index.plist; the folder must exist even in tests that write no
    // index.
    QDir().mkpath(m_dir->filePath(QStringLiteral("Store")));
}

std::unique_ptr<WallpaperController> WallpaperControllerTest::controller(std::optional<QSizeF> screen)
{
    // Each call makes a new engine over the same index and backup folder, so state carries over
    // only through files.
    auto engine = std::make_unique<WallpaperEngine>(WallpaperStore(m_dir->filePath(QStringLiteral("Store/Index.plist"))),
                                                    *m_platform, m_dir->filePath(QStringLiteral("Backups")));
    // The lambda holds the screen size by value and is the controller's only source for it.
    return std::make_unique<WallpaperController>(*m_downloads, std::move(engine), [screen] { return screen; },
                                                 std::make_unique<QSettings>(m_settingsPath, QSettings::IniFormat));
}

void WallpaperControllerTest::putImages(const QString &slug, const QStringList &names)
{
    // Fills the folder a finished download would leave. downloadAndSet then finds the images
    // locally, which is why several tests expect zero server requests.
    const QString folder = m_dir->filePath(QStringLiteral("Wallpapers/") + slug);
    QDir().mkpath(folder);
    for (const QString &name : names) {
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes are not a decodable picture; these tests compare only file names.
        file.write("picture");
    }
}

void WallpaperControllerTest::scopeFromSettings_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<WallpaperController::Scope>("scope");
    QTest::newRow("allSpaces") << QVariant(QStringLiteral("allSpaces")) << WallpaperController::Scope::allSpaces;
    QTest::newRow("thisSpace") << QVariant(QStringLiteral("thisSpace")) << WallpaperController::Scope::thisSpace;
    // The stored text must match exactly. "AllSpaces" differs only in case and, like no value at
    // all, falls back to thisSpace.
    QTest::newRow("unknown") << QVariant(QStringLiteral("AllSpaces")) << WallpaperController::Scope::thisSpace;
    QTest::newRow("none") << QVariant() << WallpaperController::Scope::thisSpace;
}

void WallpaperControllerTest::scopeFromSettings()
{
    QFETCH(QVariant, stored);
    QFETCH(WallpaperController::Scope, scope);
    // The none row leaves the key absent rather than storing an invalid QVariant.
    if (stored.isValid())
        QSettings(m_settingsPath, QSettings::IniFormat).setValue(QStringLiteral("zn.defaultScope"), stored);

    auto subject = controller();
    QCOMPARE(subject->scope(), scope);
    // A new controller starts with no outcome and nothing to undo.
    QCOMPARE(subject->lastOutcome(), std::nullopt);
    QVERIFY(!subject->canUndo());

    subject->setScope(WallpaperController::Scope::allSpaces);
    // The setting is read back only after the controller is destroyed, so saving at once or on
    // destruction both pass.
    subject.reset();
    QCOMPARE(QSettings(m_settingsPath, QSettings::IniFormat).value(QStringLiteral("zn.defaultScope")).toString(),
             QStringLiteral("allSpaces"));
    QCOMPARE(controller()->scope(), WallpaperController::Scope::allSpaces);
}

void WallpaperControllerTest::picksFileForScreenShape_data()
{
    QTest::addColumn<std::optional<QSizeF>>("screen");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("chosen");
    // a-2.jpg is the portrait file and is chosen only when height exceeds width. Square, landscape
    // and unknown screens take a.jpg, and so does a portrait screen when no a-2.jpg exists.
    QTest::newRow("portrait screen") << std::optional(QSizeF(1080, 1920)) << QStringList{"a.jpg", "a-2.jpg"} << "a-2.jpg";
    QTest::newRow("square screen") << std::optional(QSizeF(1000, 1000)) << QStringList{"a.jpg", "a-2.jpg"} << "a.jpg";
    QTest::newRow("landscape screen") << std::optional(QSizeF(2560, 1440)) << QStringList{"a.jpg", "a-2.jpg"} << "a.jpg";
    QTest::newRow("no screen") << std::optional<QSizeF>() << QStringList{"a.jpg", "a-2.jpg"} << "a.jpg";
    QTest::newRow("portrait screen, landscape only") << std::optional(QSizeF(1080, 1920)) << QStringList{"a.jpg"} << "a.jpg";
}

void WallpaperControllerTest::picksFileForScreenShape()
{
    QFETCH(std::optional<QSizeF>, screen);
    QFETCH(QStringList, files);
    QFETCH(QString, chosen);
    putImages(QStringLiteral("plate"), files);
    auto subject = controller(screen);

    run(subject->downloadAndSet(QStringLiteral("w1"), QStringLiteral("plate")));

    QCOMPARE(subject->lastOutcome(), QStringLiteral("Set for This Space."));
    // DP-1 is the display inspected; its file name must be the row's choice.
    QCOMPARE(QFileInfo(m_platform->images.value(QStringLiteral("DP-1"))).fileName(), chosen);
    // The images were already in place, so nothing was fetched.
    QCOMPARE(m_server->requests(), 0);
}

void WallpaperControllerTest::thisSpaceMessages()
{
    putImages(QStringLiteral("plate"), {QStringLiteral("a.jpg")});
    auto subject = controller();
    // HDMI-1 fails with the fake's text while DP-1 succeeds, so the message counts one of each.
    m_platform->failingDisplays.insert(QStringLiteral("HDMI-1"), QStringLiteral("no such output"));
    run(subject->downloadAndSet(QStringLiteral("w1"), QStringLiteral("plate")));
    QCOMPARE(subject->lastOutcome(), QStringLiteral("Set for This Space on 1 display(s); 1 display(s) failed."));

    // With both displays failing, the outcome becomes an error naming the cause instead of a
    // partial count. It is logged once under the app's category.
    m_platform->failingDisplays.insert(QStringLiteral("DP-1"), QStringLiteral("no such output"));
    LogCapture log;
    run(subject->downloadAndSet(QStringLiteral("w1"), QStringLiteral("plate")));
    QVERIFY2(subject->lastOutcome()->startsWith(QStringLiteral("Couldn't set wallpaper: ")), qPrintable(*subject->lastOutcome()));
    // The error's own words, not a type name and a case number.
    QVERIFY(subject->lastOutcome()->contains(QStringLiteral("no such output")));
    QCOMPARE(log.lines().filter(QStringLiteral("com.quenby.zarnova.app [error] this-space apply failed: ")).size(), 1);
    // A failed This Space set leaves nothing to undo.
    QVERIFY(!subject->canUndo());
}

void WallpaperControllerTest::downloadFailures_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    // Each row sends one raw reply to the download path and expects the text the controller shows.
    // 404, 403 and 401 have their own wording; other statuses quote the number.
    QTest::newRow("404") << RawHttpServer::withLength(404, "{}")
                         << "That download isn't available right now — please contact support.";
    QTest::newRow("403") << RawHttpServer::withLength(403, "{}")
                         << "This account doesn't own this wallpaper (or the subscription that unlocks it).";
    QTest::newRow("401") << RawHttpServer::withLength(401, "{}")
                         << "Your session expired — sign in again to download this wallpaper.";
    QTest::newRow("500") << RawHttpServer::withLength(500, "{}") << "Download failed (HTTP 500). Please try again.";
    // Content-Length promises 100 bytes but only 2 arrive, which reads as a connection problem
    // rather than a bad archive.
    QTest::newRow("cut short") << RawHttpServer::status(200, "Content-Length: 100\r\n", "PK")
                               << "Download failed — check your internet connection and try again.";
    // A complete 200 body that is not a zip shows the extractor's message after "Download
    // failed:".
    QTest::newRow("not a zip") << RawHttpServer::withLength(200, "<html>")
                               << "Download failed: Failed to expand download";
}

void WallpaperControllerTest::downloadFailures()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    // Only this path is scripted, with a single answer for the one download made.
    m_server->answer(QStringLiteral("/api/download/w1"), {answer});
    auto subject = controller();

    LogCapture log;
    run(subject->downloadAndSet(QStringLiteral("w1"), QStringLiteral("plate")));

    QCOMPARE(subject->lastOutcome(), message);
    // Every failure row is logged exactly once under the downloads category, with the slug in the
    // text.
    QCOMPARE(log.lines().filter(QStringLiteral("com.quenby.zarnova.downloads [error] download for plate failed: ")).size(), 1);
    // After any of these failures no display got an image and nothing can be undone.
    QVERIFY(m_platform->images.isEmpty());
    QVERIFY(!subject->canUndo());
}

void WallpaperControllerTest::downloadsThenAppliesAndReportsMissingImage()
{
    // A valid archive with no entries. The download succeeds but leaves no picture, which gets its
    // own message.
    m_server->answer(QStringLiteral("/api/download/w1"), {RawHttpServer::withLength(200, QByteArray::fromBase64(
        // An empty zip: its end-of-central-directory record only.
        "UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA=="))});
    auto subject = controller();
    run(subject->downloadAndSet(QStringLiteral("w1"), QStringLiteral("plate")));
    QCOMPARE(subject->lastOutcome(),
             QStringLiteral("The download finished but no image was found inside. Remove downloaded originals in "
                            "Settings → Storage and try again."));
    QVERIFY(m_platform->images.isEmpty());
}

void WallpaperControllerTest::surpriseMe()
{
    auto subject = controller();
    // An empty list is answered at once, without contacting the server.
    run(subject->surpriseMe(QList<Wallpaper>{}));
    QCOMPARE(subject->lastOutcome(), QStringLiteral("No wallpapers available to shuffle yet."));
    QCOMPARE(m_server->requests(), 0);

    putImages(QStringLiteral("only"), {QStringLiteral("only.png")});
    Wallpaper only;
    only.id = QStringLiteral("w7");
    only.slug = QStringLiteral("only");
    // With one candidate, each of three shuffles must set it, so the pick never passes over the
    // only wallpaper.
    for (int i = 0; i < 3; ++i) {
        // Cleared each round so the check sees this round's result, not an earlier one.
        m_platform->images.clear();
        run(subject->surpriseMe(QList<Wallpaper>{only}));
        QCOMPARE(QFileInfo(m_platform->images.value(QStringLiteral("DP-1"))).fileName(), QStringLiteral("only.png"));
    }
}

// A set for this workspace keeps no backup: the undo says so in the user's words.
void WallpaperControllerTest::undoWithoutBackup()
{
    putImages(QStringLiteral("plate"), {QStringLiteral("a.jpg")});
    auto subject = controller();
    run(subject->downloadAndSet(QStringLiteral("w1"), QStringLiteral("plate")));
    QCOMPARE(subject->lastOutcome(), QStringLiteral("Set for This Space."));
    LogCapture log;
    // The missing backup is reported through lastOutcome and logged once; the call does not throw
    // to the test.
    run(subject->setPreviousWallpaper());
    QCOMPARE(subject->lastOutcome(), QStringLiteral("Couldn't undo: there is no earlier wallpaper to go back to yet."));
    QCOMPARE(log.lines().filter(QStringLiteral("com.quenby.zarnova.app [error] undo failed: ")).size(), 1);
    QVERIFY(!subject->canUndo());
}

void WallpaperControllerTest::allSpacesThenUndo()
{
    const QString index = m_dir->filePath(QStringLiteral("Store/Index.plist"));
    {
        // Writes an index fixture whose entries refer to /old.png. The file is closed at the end
        // of this block before being read again.
        const PlistPtr root = IndexFixture::makeIndex(2, 3, QUrl::fromLocalFile(QStringLiteral("/old.png")));
        QFile file(index);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Plist::toBinary(root.get()));
    }
    QFile original(index);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Kept so the undo can be checked byte for byte against the index as it was.
    const QByteArray before = original.readAll();
    original.close();
    putImages(QStringLiteral("plate"), {QStringLiteral("a.jpg")});

    auto subject = controller();
    // All Spaces keeps a backup, so canUndo becomes true here, unlike after the This Space set in
    // undoWithoutBackup.
    subject->setScope(WallpaperController::Scope::allSpaces);
    run(subject->downloadAndSet(QStringLiteral("w1"), QStringLiteral("plate")));
    QCOMPARE(subject->lastOutcome(), QStringLiteral("Set for All Spaces — every desktop on every display."));
    QVERIFY(subject->canUndo());
    QVERIFY(controller()->canUndo());  // a backup counts across a restart

    run(subject->setPreviousWallpaper());
    QCOMPARE(subject->lastOutcome(), QStringLiteral("Restored the previous wallpaper."));
    // A backup remains after one undo, so undo stays available.
    QVERIFY(subject->canUndo());
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The index is back to the exact bytes written before the set.
    QCOMPARE(original.readAll(), before);
}

QTEST_GUILESS_MAIN(WallpaperControllerTest)
#include "WallpaperControllerTest.moc"
