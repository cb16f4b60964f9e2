/*
 * Runs the whole path on a real X server. A StoreFixture server grants a signed-in user one
 * wallpaper, and the real DownloadService fetches and unpacks it. A LinuxWallpaperPlatform made
 * for a bare X11 session applies the picture, and the test reads back one pixel of the root
 * window. The landscape and portrait originals are filled with different solid colours, so that
 * pixel shows which file the controller chose for the root window's shape.
 */
#include "DownloadService.h"
#include "FakeAuthorizer.h"
#include "LinuxWallpaperPlatform.h"
#include "StoreFixture.h"
#include "WallpaperController.h"
#include "WallpaperEngine.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Xlib calls its connection type "Display", as our display record is called.
#define Display XDisplay
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Display

// From the store's archive to the desktop: a signed-in owner's download is unpacked and its
// landscape picture shows on the bare X server's root window.
class WallpaperDesktopTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Without DISPLAY the test is skipped rather than failed.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under xvfb-run, as scripts/test.sh does)");
        // Bare X11: no desktop to hand the picture to.
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DESKTOP_SESSION");
        qunsetenv("WAYLAND_DISPLAY");
    }

    void downloadedPictureShowsOnTheRootWindow()
    {
        StoreFixture store;
        const QJsonObject session = store.signIn(QStringLiteral("owner@example.com"));
        const QString user = session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
        // Grants the signed-in user w1, so the download request is answered with the archive
        // rather than refused.
        store.store().context().db().run(
            QStringLiteral("INSERT INTO user_wallpaper_entitlements VALUES (?, 'w1', '2026-01-01T00:00:00.000Z')"), {user});
        // Real pictures in place of the fixture's placeholder bytes.
        const QString originals = store.store().context().storageRoot() + QStringLiteral("/wallpapers/w1/");
        QImage landscape(1600, 900, QImage::Format_RGB32);
        landscape.fill(QColor(200, 40, 90));
        // Quality 95 keeps JPEG error small enough for the colour tolerance checked at the end.
        QVERIFY(landscape.save(originals + QStringLiteral("w1.jpg"), "JPG", 95));
        QImage portrait(900, 1600, QImage::Format_RGB32);
        portrait.fill(QColor(20, 180, 60));
        QVERIFY(portrait.save(originals + QStringLiteral("w1-2.jpg"), "JPG", 95));
        // Points the app's requests at the fixture's server.
        qputenv("ZN_SITE_URL", store.store().baseUrl().toUtf8());

        QTemporaryDir data;
        QNetworkAccessManager network;
        FakeAuthorizer auth;
        // The fixture's access token, so the download is made as the entitled user.
        auth.token = session.value(QStringLiteral("access_token")).toString().toUtf8();
        DownloadService downloads(auth, network, data.filePath(QStringLiteral("Wallpapers")));
        // Created after initTestCase cleared the desktop variables, for a bare X11 session.
        std::unique_ptr<LinuxWallpaperPlatform> platform = LinuxWallpaperPlatform::forThisSession();
        auto engine = std::make_unique<WallpaperEngine>(WallpaperStore(data.filePath(QStringLiteral("Index.plist"))),
                                                        *platform, data.filePath(QStringLiteral("Backups")));
        XDisplay *x = XOpenDisplay(nullptr);
        QVERIFY(x);
        // The root window's size is the screen the controller sees, so its shape decides landscape
        // or portrait.
        const QSizeF root(DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x)));
        WallpaperController controller(downloads, std::move(engine), [root] { return std::optional(root); },
                                       std::make_unique<QSettings>(data.filePath(QStringLiteral("Zarnova.conf")),
                                                                   QSettings::IniFormat));

        QCoro::waitFor(controller.downloadAndSet(QStringLiteral("w1"), QStringLiteral("w1-slug")));

        QCOMPARE(controller.lastOutcome(), QStringLiteral("Set for This Space."));
        QVERIFY(downloads.isDownloaded(QStringLiteral("w1-slug")));
        // Reads a single pixel at the centre of the root window.
        XImage *image = XGetImage(x, DefaultRootWindow(x), int(root.width()) / 2, int(root.height()) / 2, 1, 1,
                                  AllPlanes, ZPixmap);
        QVERIFY(image);
        const unsigned long pixel = XGetPixel(image, 0, 0);
        // The shifts of 16 and 8 assume the red, green and blue masks sit at those bit positions.
        const QColor shown(int((pixel & image->red_mask) >> 16), int((pixel & image->green_mask) >> 8),
                           int(pixel & image->blue_mask));
        XDestroyImage(image);
        XCloseDisplay(x);
        // Each channel must be within 15 of the landscape fill (200, 40, 90). The portrait fill
        // (20, 180, 60) would fail every channel.
        QVERIFY2(std::abs(shown.red() - 200) < 16 && std::abs(shown.green() - 40) < 16 && std::abs(shown.blue() - 90) < 16,
                 qPrintable(shown.name()));
    }
};

// Uses QTEST_MAIN, not the guiless variant, so a GUI application object exists while the real
// platform and QImage run.
QTEST_MAIN(WallpaperDesktopTest)
#include "WallpaperDesktopTest.moc"
