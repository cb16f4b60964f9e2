/*
 * Each slot sets up one component on a ScratchFileSystem and lets it store something while there
 * is room. It then calls fill() or setReadOnly(true) and makes the component store again. The
 * checks compare how the failure reached the caller (log line, false, error text, exception or
 * user message) and the bytes on disk against those read before. Where the component keeps state
 * in memory, they also check that state. Some slots give room back afterwards to show the next
 * write goes through.
 */
#include "AccountFixture.h"
#include "AuthError.h"
#include "AuthService.h"
#include "AwaitTask.h"
#include "CartService.h"
#include "DownloadService.h"
#include "FakeAuthorizer.h"
#include "FileSessionStorage.h"
#include "IndexFixture.h"
#include "LogCapture.h"
#include "PictureRecord.h"
#include "PreviewImageCache.h"
#include "RawHttpServer.h"
#include "ScratchFileSystem.h"
#include "StoreFileError.h"
#include "WallpaperController.h"
#include "WallpaperStore.h"
#include "XdgAutostartLoginItems.h"
#include "ZipWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTest>

// Every file the application keeps, written on a disk that is full or read-only for real (a
// small tmpfs of the test's own): the file keeps its previous content, the failure is reported
// and nothing half-written is left for the next start to read.

namespace {

// The system's text for running out of space; each failure message is expected to end with it.
const QString noSpace = QStringLiteral("No space left on device");

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare equal.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every text field carries the number, so list comparisons catch a lost or reordered line.
CartItem cartLine(int number)
{
    const QString id = QStringLiteral("w%1").arg(number);
    return {PurchaseKind::wallpaper, id, id + QStringLiteral("-slug"), QStringLiteral("Wallpaper %1").arg(number),
            199, false, id + QStringLiteral("/landscape.jpg")};
}

// `size` bytes that do not compress, so that an archive of them is as large as its content.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A linear congruential step modulo 2^32 that keeps the top byte: from 12345 the first state
    // is 87628868, whose top byte is 5.
    quint32 state = 12345u;
    for (char &byte : bytes)
        byte = char((state = state * 1664525u + 1013904223u) >> 24);
    return bytes;
}

}

class DiskFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void cartKeepsItsLinesOnAFullDisk()
    {
        ScratchFileSystem disk;
        ZN_REQUIRE_SCRATCH(disk);
        const QString path = disk.filePath(QStringLiteral("support/cart.json"));
        CartService cart(path);
        cart.add(cartLine(1));
        cart.add(cartLine(2));
        // Snapshot after two good saves, compared against the file after the failed one.
        const QByteArray before = readAll(path);

        QVERIFY(disk.fill());
        {
            // Scoped so the capture holds only the lines logged by this one add.
            LogCapture log;
            cart.add(cartLine(3));
            QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.app [error] cart save failed: %1: %2")
                                                  .arg(path, noSpace)});
        }
        // The failed save does not drop the new line from memory.
        QCOMPARE(cart.items().size(), 3);
        QCOMPARE(readAll(path), before);
        // A fresh service reads the file, showing the disk still holds the first two lines.
        QCOMPARE(CartService(path).items(), (QList{cartLine(1), cartLine(2)}));

        // With room again, the next change writes the whole cart.
        QVERIFY(disk.release());
        // This add saves the whole list, so the third line, which failed to save earlier, reaches
        // disk too.
        cart.add(cartLine(4));
        QCOMPARE(CartService(path).items(), (QList{cartLine(1), cartLine(2), cartLine(3), cartLine(4)}));
    }

    void pictureRecordKeepsItsSectionsOnAFullDisk()
    {
        ScratchFileSystem disk;
        ZN_REQUIRE_SCRATCH(disk);
        PictureRecord record(disk.filePath(QStringLiteral("state/desktop-pictures.json")));
        // update returns nothing on success and an error text on failure.
        QCOMPARE(record.update(QStringLiteral("x11"), [](PictureRecord::Section &s) { s.files[QStringLiteral("HDMI-1")] = QStringLiteral("/a.jpg"); }),
                 std::nullopt);

        QVERIFY(disk.fill());
        const std::optional<QString> fault = record.update(
            QStringLiteral("x11"), [](PictureRecord::Section &s) { s.files[QStringLiteral("HDMI-1")] = QStringLiteral("/b.jpg"); });
        QVERIFY(fault);
        QVERIFY2(fault->endsWith(noSpace), qPrintable(*fault));
        // read gives the value from the successful update, not the one the failed update tried to
        // store.
        QCOMPARE(record.read(QStringLiteral("x11")).files.value(QStringLiteral("HDMI-1")), QStringLiteral("/a.jpg"));
    }

    void autostartEntryStaysWholeOnAFullDisk()
    {
        ScratchFileSystem disk;
        ZN_REQUIRE_SCRATCH(disk);
        const QString folder = disk.filePath(QStringLiteral("autostart"));
        XdgAutostartLoginItems installed(folder, {QStringLiteral("com.quenby.zarnova"), QStringLiteral("Zarnova"),
                                                  QStringLiteral("com.quenby.zarnova"), {QStringLiteral("/usr/bin/zarnova")}});
        QVERIFY(installed.registerMainApp());
        const QByteArray before = readAll(installed.entryPath());

        QVERIFY(disk.fill());
        // Same folder and identifiers but another program path, so the entry's content differs and
        // must be written again.
        XdgAutostartLoginItems moved(folder, {QStringLiteral("com.quenby.zarnova"), QStringLiteral("Zarnova"),
                                              QStringLiteral("com.quenby.zarnova"), {QStringLiteral("/opt/zarnova/bin/zarnova")}});
        QVERIFY(!moved.registerMainApp());
        QCOMPARE(readAll(installed.entryPath()), before);
    }

    void previewCacheKeepsNoPartialCopyOnAFullDisk()
    {
        ScratchFileSystem disk;
        ZN_REQUIRE_SCRATCH(disk);
        // A real JPEG served with a Content-Length header, so the download itself succeeds.
        QImage image(640, 360, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&jpeg, "jpeg").write(image));
        RawHttpServer server;
        server.answer(QStringLiteral("/preview"), {RawHttpServer::withLength(200, jpeg.data())});
        const QString previews = disk.filePath(QStringLiteral("Previews"));
        const QString path = QStringLiteral("w1/landscape.jpg");
        // resolve is the coroutine the cache awaits to learn where to fetch the preview; here it
        // yields the local server's URL.
        const auto resolve = [url = server.url(QStringLiteral("/preview"))]() -> QCoro::Task<std::optional<QUrl>> {
            std::optional<QUrl> resolved = url;
            co_return resolved;
        };

        PreviewImageCache cache(previews);
        // The disk fills after the cache is made, so the preview's copy is what meets the full
        // disk.
        QVERIFY(disk.fill());
        LogCapture log;
        // The image is still delivered from the download; the captured log is printed if it is
        // not.
        QVERIFY2(await(cache.image(path, 240, resolve)), qPrintable(log.lines().join(u'\n')));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().first().startsWith(QStringLiteral("com.quenby.zarnova.images [error] preview cache write failed: "))
                     && log.lines().first().endsWith(noSpace),
                 qPrintable(log.lines().first()));
        // Nothing the next start would take for a cached preview.
        QVERIFY(!QFile::exists(previews + u'/' + PreviewImageCache::fileName(path)));
    }

    void wallpaperStoreIndexStaysOnAFullDisk()
    {
        ScratchFileSystem disk;
        ZN_REQUIRE_SCRATCH(disk);
        // The test makes the store's folder itself, as write does not create folders.
        QVERIFY(QDir().mkpath(disk.filePath(QStringLiteral("Store"))));
        const WallpaperStore store(disk.filePath(QStringLiteral("Store/Index.plist")));
        const QUrl first = QUrl::fromLocalFile(QStringLiteral("/pictures/a.jpg"));
        store.write(IndexFixture::makeIndex(2, 8, first, 64).get());

        QVERIFY(disk.fill());
        try {
            store.write(IndexFixture::makeIndex(2, 8, QUrl::fromLocalFile(QStringLiteral("/pictures/b.jpg")), 64).get());
            QFAIL("the index was written on a full disk");
        } catch (const StoreFileError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).endsWith(noSpace), error.what());
        }
        // Reading back still finds the first index's image, so the failed write left the file
        // whole.
        QCOMPARE(WallpaperStore::anyDesktopImageURL(store.read().get()), std::optional(first));
    }

    void sessionFileStaysOnAFullDisk()
    {
        ScratchFileSystem disk;
        ZN_REQUIRE_SCRATCH(disk);
        const FileSessionStorage storage(disk.filePath(QStringLiteral("session")));
        QVERIFY(storage.writeNow(QStringLiteral("key"), "first"));
        QVERIFY(disk.fill());
        // A value far larger than the first, which cannot fit on the filled disk.
        QVERIFY(!storage.writeNow(QStringLiteral("key"), QByteArray(8192, 's')));
        QCOMPARE(storage.readNow(QStringLiteral("key")), std::optional<QByteArray>("first"));
    }

    // The user is told the disk's reason, whether the archive or its unpacking met the full disk.
    void downloadOnAFullDiskSaysWhy_data()
    {
        QTest::addColumn<int>("imageBytes");
        QTest::addColumn<bool>("roomForTheArchive");
        // 1 << 20 is 1 MiB of noise, and the archive is about as large.
        QTest::newRow("while downloading") << (1 << 20) << false;
        // Small enough to sit whole in a write buffer until the file is committed.
        QTest::newRow("while downloading a small archive") << (4 << 10) << false;
        // The archive gets room; its 1 MiB image does not.
        QTest::newRow("while unpacking") << (1 << 20) << true;
    }
    void downloadOnAFullDiskSaysWhy()
    {
        QFETCH(int, imageBytes);
        QFETCH(bool, roomForTheArchive);
        ScratchFileSystem disk;
        ZN_REQUIRE_SCRATCH(disk);
        QTemporaryDir made;
        const QString zipPath = made.filePath(QStringLiteral("original.zip"));
        // The archive is made in an ordinary temporary folder, off the scratch disk.
        QVERIFY(writeZip(zipPath, {{QStringLiteral("w1.jpg"), noise(imageBytes)}}));
        const QByteArray zip = readAll(zipPath);
        RawHttpServer server;
        server.answer(QStringLiteral("/api/download/w1"), {RawHttpServer::withLength(200, zip)});
        // ZN_SITE_URL is set to the local server's root so the download reaches the answer
        // registered above; it stays set for the rest of the process.
        qputenv("ZN_SITE_URL", server.url(QStringLiteral("/")).toString().toUtf8());
        FakeAuthorizer auth;
        auth.token = "token";
        QNetworkAccessManager network;
        DownloadService downloads(auth, network, disk.filePath(QStringLiteral("Wallpapers")));

        // A byte count passed to fill leaves that much room: none for the two downloading rows.
        // The unpacking row gets the archive size plus 64 KiB, so an archive a little over 1 MiB
        // fits but the 1 MiB image does not.
        QVERIFY(disk.fill(roomForTheArchive ? zip.size() + (64 << 10) : 0));
        std::exception_ptr failure;
        try {
            await(downloads.downloadWallpaper(QStringLiteral("w1"), QStringLiteral("w1-slug")));
        } catch (...) {
            // The exception is kept as an exception_ptr, the form friendlyDownloadFailure takes.
            failure = std::current_exception();
        }
        QVERIFY(failure);
        QCOMPARE(WallpaperController::friendlyDownloadFailure(failure), QStringLiteral("Download failed: ") + noSpace);
        // Nothing half-unpacked is later taken for a cached image.
        QCOMPARE(downloads.cachedImage(QStringLiteral("w1-slug"), Orientation::landscape), std::nullopt);
    }

    // A read-only data folder keeps the stored session: the user stays signed in and is told,
    // as the next start would find the session again.
    void signOutOnAReadOnlyDiskSaysSo()
    {
        ScratchFileSystem disk;
        ZN_REQUIRE_SCRATCH(disk);
        AccountFixture account;
        FileSessionStorage storage(disk.filePath(QStringLiteral("session")));
        // Each new client reads the same storage, so it sees what the next start of the app would
        // see.
        const auto newClient = [&] { return std::make_unique<AuthClient>(account.endpoint(), account.network, storage, account.clock); };
        const std::unique_ptr<AuthClient> client = newClient();
        AuthService auth(*client, account.network, account.clock);
        const QString email = QStringLiteral("reader@example.com");
        await(auth.sendOTP(email));
        // The code mailed to the address completes the sign-in.
        await(auth.verifyOTP(email, account.lastMail(email).value(QStringLiteral("code")).toString()));
        QVERIFY(auth.isSignedIn());

        QVERIFY(disk.setReadOnly(true));
        QSignalSpy errors(&auth, &AuthService::signOutErrorChanged);
        {
            LogCapture log;
            await(auth.signOut());
            QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.auth [error] sign-out failed: The saved sign-in "
                                                             "could not be removed from this computer.")});
        }
        // The failed removal leaves the user signed in rather than claiming a sign-out that did
        // not happen.
        QVERIFY(auth.isSignedIn());
        QCOMPARE(auth.property("signOutError").toString(), AuthService::signOutErrorMessage);
        // The error property changes once, so anything bound to it is told once.
        QCOMPARE(errors.count(), 1);
        // A fresh client still finds the stored session.
        QCOMPARE(await(newClient()->currentSession()).email, email);

        // Writable again: the sign-out goes through and the message goes.
        QVERIFY(disk.setReadOnly(false));
        await(auth.signOut());
        QVERIFY(!auth.isSignedIn());
        QCOMPARE(auth.property("signOutError").toString(), QString());
        // With the session file removed, a fresh client has no session and currentSession throws
        // AuthError.
        QVERIFY_THROWS_EXCEPTION(AuthError, await(newClient()->currentSession()));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(DiskFaultTest)
#include "DiskFaultTest.moc"
