/*
 * Runs a GNOME session whose gsettings is a script that records its process id and then sleeps for
 * ten minutes, and applies a wallpaper through WallpaperController with a one-second limit on
 * desktop programs. While the apply is pending, an animated window counts its paints to show the
 * event loop keeps running. The test then checks the outcome text reported after the time-out and
 * that the hung process is no longer alive. initTestCase must set PATH and the session variables
 * before the platform is created for the session.
 */
#include "DownloadService.h"
#include "FakeAuthorizer.h"
#include "LinuxWallpaperPlatform.h"
#include "WallpaperController.h"
#include "WallpaperEngine.h"

#include <QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QRasterWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

// A window that animates: it asks to be painted every few milliseconds and counts its paints.
class CountingWindow : public QRasterWindow
{
public:
    CountingWindow()
    {
        // Each tick of the 10 ms timer asks for a repaint, so paints only grow while the event
        // loop is free to run.
        QObject::connect(&m_frames, &QTimer::timeout, this, [this] { update(); });
        m_frames.start(10);
    }

    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Alternates black and white, so every paint produces a different frame.
        QPainter(this).fillRect(QRect(QPoint(), size()), paints % 2 ? Qt::white : Qt::black);
        ++paints;
    }

private:
    QTimer m_frames;
};

} // namespace

// A desktop program that never answers: while it hangs the window keeps painting, and when its
// time-out ends the user reads what happened.
class DesktopHangTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        // GNOME, whose settings go through gsettings: here a gsettings that hangs, and notes its
        // process id so the test can see it was stopped.
        const QString bin = m_folder.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QFile gsettings(bin + QStringLiteral("/gsettings"));
        QVERIFY(gsettings.open(QIODevice::WriteOnly));
        // $$ is the shell's process id, and exec makes sleep replace the shell under that same id,
        // so the recorded id is the process that hangs.
        gsettings.write("#!/bin/sh\necho $$ > \"" + m_folder.filePath(QStringLiteral("hung.pid")).toUtf8()
                        + "\"\nexec sleep 600\n");
        gsettings.close();
        // The script must be executable for the PATH lookup to run it.
        QVERIFY(gsettings.setPermissions(gsettings.permissions() | QFileDevice::ExeOwner));
        // Prepending the folder means this gsettings is found before any installed one.
        qputenv("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        // Clears the other desktop and sandbox variables, leaving XDG_CURRENT_DESKTOP as the only
        // session hint set.
        for (const char *hint : {"DESKTOP_SESSION", "XDG_SESSION_DESKTOP", "KDE_FULL_SESSION", "SWAYSOCK",
                                 "FLATPAK_ID", "WAYLAND_DISPLAY"})
            qunsetenv(hint);
    }

    void hungDesktopProgramNeitherFreezesTheWindowNorSucceeds()
    {
        CountingWindow window;
        window.resize(200, 120);
        window.show();
        // Waits for exposure so the window is painting before the count is taken.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString file = m_folder.filePath(QStringLiteral("dunes.png"));
        QVERIFY(picture.save(file));
        QNetworkAccessManager network;
        FakeAuthorizer auth;
        DownloadService downloads(auth, network, m_folder.filePath(QStringLiteral("Wallpapers")));
        // The one-second limit here is the one quoted in the expected message, "within 1 s".
        std::unique_ptr<LinuxWallpaperPlatform> platform = LinuxWallpaperPlatform::forThisSession(std::chrono::seconds(1));
        auto engine = std::make_unique<WallpaperEngine>(WallpaperStore(m_folder.filePath(QStringLiteral("Index.plist"))),
                                                        *platform, m_folder.filePath(QStringLiteral("Backups")));
        WallpaperController controller(downloads, std::move(engine), [] { return std::optional(QSizeF(1920, 1080)); },
                                       std::make_unique<QSettings>(m_folder.filePath(QStringLiteral("Zarnova.conf")),
                                                                   QSettings::IniFormat));

        const int paintsBefore = window.paints;
        // setWallpaper returns a task at once; until it is awaited the controller has no outcome
        // and reports that it is applying.
        auto apply = controller.setWallpaper(QUrl::fromLocalFile(file), std::nullopt);
        // Back at once: the desktop program runs elsewhere.
        QCOMPARE(controller.lastOutcome(), std::nullopt);
        QVERIFY(controller.isApplying());
        // waitFor runs the event loop while it waits, which is what lets the window keep painting.
        QCoro::waitFor(apply);

        QCOMPARE(controller.lastOutcome(),
                 QStringLiteral("Couldn't set wallpaper: Failed to apply wallpaper: display 1: gsettings did not finish within 1 s"));
        // At least three paints over roughly the one-second wait show the window was not frozen;
        // the message gives the actual count.
        QVERIFY2(window.paints - paintsBefore >= 3, qPrintable(QString::number(window.paints - paintsBefore)));
        QFile pidFile(m_folder.filePath(QStringLiteral("hung.pid")));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t hung = pid_t(pidFile.readAll().trimmed().toInt());
        QVERIFY(hung > 0);
        // Signal 0 only checks whether the process exists; a non-zero result means the hung
        // gsettings was stopped.
        QVERIFY2(::kill(hung, 0) != 0, "the hung gsettings was left running");
    }
};

QTEST_MAIN(DesktopHangTest)
#include "DesktopHangTest.moc"
