/*
 * Runs the wallpaper command-line program as a child process in a temporary HOME, with every
 * desktop hint removed from its environment, and checks its exit code, standard output and error
 * text. run() builds that environment and can point it at the test's X server or at a made-up
 * Wayland desktop. writePicture() makes solid-colour PNGs whose colour rootPixel() reads back from
 * the X root window. That lets the X11 case prove the picture was painted and is still there after
 * the program has exited.
 */
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Xlib calls its connection type "Display".
#define Display XDisplay
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Display

// The command-line tool as users run it, in a sandbox HOME.
class WallpaperCliTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Exit code -1 with the QProcess error text in err marks a program that did not finish in
    // time.
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // unknownWayland: Hyprland, with Qt drawing offscreen and XWayland's display where there is one.
    enum class Screen { none, x11, unknownWayland };

    // The child starts from the test's environment but cannot learn the host desktop from it;
    // screen decides which display it may reach.
    Run run(const QStringList &arguments, Screen screen) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Every variable that desktop detection could read is removed, so the host session cannot
        // leak into the result.
        for (const char *desktopHint : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "XDG_SESSION_DESKTOP",
                                        "KDE_FULL_SESSION", "SWAYSOCK", "FLATPAK_ID", "WAYLAND_DISPLAY", "DISPLAY",
                                        "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(desktopHint));
        // HOME and the XDG folders point into the temporary directory, so state and backups
        // written by the program stay in the sandbox.
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath("state"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        // No session bus: nothing to start one for, and no desktop to find there.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        // X11: passes the test's own X server on and forces Qt's xcb plugin.
        if (screen == Screen::x11) {
            environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }
        // A Wayland desktop with no portal and no compositor socket, with Qt drawing offscreen so
        // the program can still start.
        if (screen == Screen::unknownWayland) {
            environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("Hyprland"));
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-zn-absent"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            // DISPLAY is passed on only when the test has one, so an XWayland root window can be
            // checked afterwards.
            if (!qEnvironmentVariableIsEmpty("DISPLAY"))
                environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZARNOVA_WALLPAPER), arguments);
        // Waits up to 60 seconds; on timeout, out stays empty and err carries the process error.
        if (!process.waitForFinished(60000))
            return {-1, {}, process.errorString()};
        // Both streams are decoded as UTF-8, matching the non-ASCII file names used below.
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Writes a 320×200 picture of one colour into HOME and returns its path.
    QString writePicture(const QString &name, QColor colour) const
    {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = m_home.filePath(name);
        image.save(file, "PNG");
        return file;
    }

    // Opens its own X connection. It returns an invalid QColor when there is no server, which
    // never equals an expected colour.
    static QColor rootPixel(QPoint at)
    {
        XDisplay *x = XOpenDisplay(nullptr);
        if (!x)
            return {};
        // Grabs a single root-window pixel at the given point.
        XImage *image = XGetImage(x, DefaultRootWindow(x), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = XGetPixel(image, 0, 0);
        // The shifts take 8-bit channels from a 24-bit layout with red in bits 16–23, green in
        // 8–15 and blue in 0–7.
        const QColor colour(int((pixel & image->red_mask) >> 16), int((pixel & image->green_mask) >> 8),
                            int(pixel & image->blue_mask));
        XDestroyImage(image);
        XCloseDisplay(x);
        return colour;
    }

private Q_SLOTS:
    // out and errStart are compared as prefixes, so an empty expected string checks nothing. Usage
    // errors exit 2, failed operations exit 1 and help exits 0. The "no display" row passes an
    // existing file (this source) after "--", so it fails only once it looks for displays.
    void withoutADesktop_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("errStart");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: zarnova-wallpaper set [--all-spaces] FILE\n" << "";
        QTest::newRow("undo without a backup")
            << QStringList{"undo"} << 1 << ""
            << "Couldn't undo: Failed to apply wallpaper: no wallpaper-store backup to restore\n";
        QTest::newRow("no command") << QStringList{} << 2 << "" << "zarnova-wallpaper: no command given\n";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "" << "zarnova-wallpaper: unknown command frobnicate\n";
        QTest::newRow("unknown option") << QStringList{"set", "--every-space", "a.png"} << 2 << ""
                                        << "zarnova-wallpaper: unknown option --every-space\n";
        QTest::newRow("two files") << QStringList{"set", "a.png", "b.png"} << 2 << ""
                                   << "zarnova-wallpaper: set takes one picture file\n";
        QTest::newRow("missing picture") << QStringList{"set", "/nonexistent/a.png"} << 1 << ""
                                         << "Couldn't set wallpaper: Failed to apply wallpaper: image file missing at /nonexistent/a.png\n";
        QTest::newRow("missing picture, all Spaces") << QStringList{"set", "--all-spaces", "/nonexistent/a.png"} << 1 << ""
                                                     << "Couldn't set the wallpaper: image file missing at /nonexistent/a.png\n";
        QTest::newRow("no display") << QStringList{"set", "--", QFINDTESTDATA("tst_wallpapercli.cpp")} << 1 << ""
                                    << "Couldn't set wallpaper: Failed to apply wallpaper: no displays (not connected to the window server)\n";
    }
    void withoutADesktop()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, errStart);
        // No display, no desktop, no bus: only argument handling and early failures can be
        // reached.
        const Run result = run(arguments, Screen::none);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.out.left(out.size()), out);
        QCOMPARE(result.err.left(errStart.size()), errStart);
    }

    void setsTheX11RootPictureThatOutlivesTheTool()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under xvfb-run, as scripts/test.sh does)");
        // An apostrophe, double quotes and a non-ASCII letter check that the path survives quoting
        // and encoding all the way to the root window.
        const QString picture = writePicture(QString::fromUtf8("it's a \"blue\" Café.png"), QColor(51, 102, 204));

        const Run set = run({"set", picture}, Screen::x11);
        // Prints the program's error output when the expected line is missing.
        QVERIFY2(set.out == QLatin1String("Set for This Space.\n"), qPrintable(set.err));
        QCOMPARE(set.exitCode, 0);
        // Reads the pixel after the program has exited, so the picture must outlive the process
        // that set it.
        QCOMPARE(rootPixel(QPoint(700, 400)), QColor(51, 102, 204));

        const Run current = run({"current"}, Screen::x11);
        QCOMPARE(current.exitCode, 0);
        // current prints "display 1 (<name>): <path>"; the path must come back exactly as given.
        QVERIFY2(current.out.startsWith(QStringLiteral("display 1 (")), qPrintable(current.out));
        QVERIFY2(current.out.endsWith(QStringLiteral("): ") + picture + QLatin1Char('\n')), qPrintable(current.out));

        // No wallpaper store here: every workspace shares the root picture, which is said.
        const QString green = writePicture(QStringLiteral("green.png"), QColor(0, 153, 0));
        // With X11 keeping one picture for every workspace, all-Spaces still succeeds (exit 0) but
        // says the other Spaces follow as you switch.
        const Run allSpaces = run({"set", "--all-spaces", green}, Screen::x11);
        QCOMPARE(allSpaces.out, QStringLiteral("Set on the current desktops — other Spaces update as you switch to "
                                               "them. (X11 keeps one picture for every workspace)\n"));
        QCOMPARE(allSpaces.exitCode, 0);
        // A second point, near the corner, shows the new picture covers the root window there too.
        QCOMPARE(rootPixel(QPoint(10, 10)), QColor(0, 153, 0));
    }

    // With no portal on the bus, an unknown Wayland desktop is a failure that names it, and
    // XWayland's root window (which that desktop never shows) keeps its picture.
    void unknownWaylandDesktopIsNeverASuccess()
    {
        // With an X server, a blue picture is set first so the root window has a known colour
        // beforehand.
        const bool xwayland = !qEnvironmentVariableIsEmpty("DISPLAY");
        if (xwayland)
            QCOMPARE(run({"set", writePicture(QStringLiteral("before.png"), QColor(51, 102, 204))}, Screen::x11).exitCode, 0);
        const QString picture = writePicture(QStringLiteral("hyprland.png"), QColor(204, 51, 51));

        const Run set = run({"set", picture}, Screen::unknownWayland);

        // Nothing on standard output: no success message of any kind.
        QCOMPARE(set.out, QString());
        QVERIFY2(set.err.startsWith(QStringLiteral("Couldn't set wallpaper: Failed to apply wallpaper: display 1: "
                                                   "Zarnova can't set the wallpaper on Hyprland yet.")),
                 qPrintable(set.err));
        QCOMPARE(set.exitCode, 1);
        // The root window still shows the earlier blue, so the program did not fall back to
        // painting XWayland's root.
        if (xwayland)
            QCOMPARE(rootPixel(QPoint(700, 400)), QColor(51, 102, 204));
    }
};

// The test process itself needs no GUI; Xlib is called directly and the child picks its own
// platform.
QTEST_GUILESS_MAIN(WallpaperCliTest)
#include "tst_wallpapercli.moc"
