/*
 * Chooses the wallpaper backend for the detected Linux desktop and answers the engine's platform
 * calls through it. It also keeps a copy of the screen list so that threads other than the GUI
 * thread can read it. forThisSession builds one process runner and one session bus with the same
 * time-out and hands both to backendFor, then passes the runner on so that run() uses the same
 * one. The constructor ties screen additions, removals, primary changes and geometry changes to
 * refreshDisplays, which rebuilds the list through displaysOf and swaps it in under the mutex that
 * displays() also takes. Picture calls go straight to the backend.
 */
#include "LinuxWallpaperPlatform.h"

#include "DBusSessionBus.h"
#include "DesktopDetection.h"
#include "GSettingsBackend.h"
#include "LxdeBackend.h"
#include "LxqtBackend.h"
#include "PictureRecord.h"
#include "PlasmaBackend.h"
#include "PortalBackend.h"
#include "PortalFallbackBackend.h"
#include "ProcessCommandRunner.h"
#include "SwayBackend.h"
#include "X11RootBackend.h"
#include "XfceBackend.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

namespace {

// Maps each detected desktop kind to its backend. bareX11, and any kind value not handled in the
// switch, falls through to the X11 root-window backend.
std::unique_ptr<DesktopBackend> backendFor(const DetectedDesktop &desktop, std::shared_ptr<CommandRunner> runner,
                                           std::shared_ptr<SessionBus> bus)
{
    // The record is built on every call, but only the Sway and X11 root backends receive it.
    const PictureRecord record(PictureRecord::defaultFilePath());
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    switch (desktop.kind) {
    case DesktopKind::gnome:
        return std::make_unique<GSettingsBackend>(desktop.name, GSettingsBackend::gnomeKeys(), runner);
    case DesktopKind::cinnamon:
        return std::make_unique<GSettingsBackend>(desktop.name, GSettingsBackend::cinnamonKeys(), runner);
    case DesktopKind::mate:
        return std::make_unique<GSettingsBackend>(desktop.name, GSettingsBackend::mateKeys(), runner);
    case DesktopKind::plasma:
        return std::make_unique<PlasmaBackend>(bus);
    case DesktopKind::xfce:
        return std::make_unique<XfceBackend>(runner, &XfceBackdrop::x11Hints);
    case DesktopKind::lxqt:
        return std::make_unique<LxqtBackend>(bus, configHome);
    case DesktopKind::lxde:
        return std::make_unique<LxdeBackend>(runner, configHome);
    case DesktopKind::sway:
        return std::make_unique<SwayBackend>(runner, record,
                                             QFileInfo(record.filePath()).absolutePath() + QStringLiteral("/sway"));
    case DesktopKind::portal:
        return std::make_unique<PortalBackend>(bus);
    case DesktopKind::otherWayland:
        return std::make_unique<PortalFallbackBackend>(desktop.name, bus);
    case DesktopKind::bareX11:
        break;
    }
    return std::make_unique<X11RootBackend>(desktop.name, record);
}

} // namespace

LinuxWallpaperPlatform::LinuxWallpaperPlatform(std::unique_ptr<DesktopBackend> backend,
                                               std::shared_ptr<CommandRunner> runner, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_runner(std::move(runner))
{
    // Screens may only be asked on the GUI thread; the engine asks from any thread, so the
    // list is copied here and whenever it changes.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Without a QGuiApplication no screen is watched and m_displays stays empty, so displays()
    // returns an empty list.
    if (!app)
        return;
    // Screens that exist now get their geometry connection here; later screens get it through the
    // screenAdded handler below.
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        // The new screen is watched before the refresh, so its later geometry changes also rebuild
        // the list.
        watchScreen(screen);
        refreshDisplays();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &LinuxWallpaperPlatform::refreshDisplays);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &LinuxWallpaperPlatform::refreshDisplays);
    // Fills the list once at start, since none of the signals above has fired yet.
    refreshDisplays();
}

std::unique_ptr<LinuxWallpaperPlatform> LinuxWallpaperPlatform::forThisSession(std::chrono::milliseconds desktopTimeout)
{
    auto runner = std::make_shared<ProcessCommandRunner>(desktopTimeout);
    auto bus = std::make_shared<DBusSessionBus>(desktopTimeout);
    return std::make_unique<LinuxWallpaperPlatform>(backendFor(detectDesktop(DesktopSession::current()), runner, bus),
                                                    runner);
}

void LinuxWallpaperPlatform::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &LinuxWallpaperPlatform::refreshDisplays);
}

void LinuxWallpaperPlatform::refreshDisplays()
{
    // The list is built before the lock is taken, so the mutex is held only for the assignment and
    // readers never wait on Qt's screen queries.
    const QList<Display> displays = displaysOf(QGuiApplication::screens(), QGuiApplication::primaryScreen());
    QMutexLocker lock(&m_displaysMutex);
    m_displays = displays;
}

QList<Display> LinuxWallpaperPlatform::displaysOf(const QList<QScreen *> &screens, const QScreen *primary)
{
    QList<Display> displays;
    // On X11 desktops place pictures in device pixels; Qt keeps a screen's origin there and
    // scales only its size.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    for (const QScreen *screen : screens) {
        const QRect logical = screen->geometry();
        // On xcb the origin stays as Qt gives it and only the size is scaled, e.g. a screen at
        // (1920,0) of 1280x720 with ratio 1.5 gives a frame at (1920,0) of 1920x1080. On other
        // platforms the logical geometry is used unchanged.
        const QRect frame = x11 ? QRect(logical.topLeft(), logical.size() * screen->devicePixelRatio()) : logical;
        const Display display{screen->name(), frame, screen == primary};
        // Only the screen equal to primary is prepended; if primary is null or not in the list,
        // every screen keeps Qt's order.
        if (display.isMain)
            displays.prepend(display);
        else
            displays.append(display);
    }
    return displays;
}

QList<Display> LinuxWallpaperPlatform::displays() const
{
    QMutexLocker lock(&m_displaysMutex);
    return m_displays;
}

std::optional<QString> LinuxWallpaperPlatform::setDesktopImage(const Display &display, const QString &imageFile)
{
    // Desktops resolve relative paths against their own working folder, not ours.
    return m_backend->setPicture(display, QFileInfo(imageFile).absoluteFilePath());
}

std::optional<QString> LinuxWallpaperPlatform::desktopImage(const Display &display) const
{
    return m_backend->picture(display);
}

std::optional<OperatingSystemVersion> LinuxWallpaperPlatform::systemVersion() const
{
    // No structured version is reported here; systemVersionString carries the text instead.
    return std::nullopt;
}

QString LinuxWallpaperPlatform::systemVersionString() const
{
    // Yields "<product name>, <kernel type> <kernel version>".
    return QSysInfo::prettyProductName() + QStringLiteral(", ") + QSysInfo::kernelType() + QLatin1Char(' ')
           + QSysInfo::kernelVersion();
}

WallpaperWriterSupport LinuxWallpaperPlatform::storeWriterSupport(const QString &indexPath) const
{
    // An existing index file counts as support whatever the backend; otherwise the backend's
    // workspace description says what is missing.
    if (QFileInfo(indexPath).isFile())
        return WallpaperWriterSupport::supported();
    return WallpaperWriterSupport::unsupported(m_backend->workspaceDescription());
}

ProcessResult LinuxWallpaperPlatform::run(const QString &program, const QStringList &arguments)
{
    const CommandOutput output = m_runner->run(program, arguments);
    // Launch result, launch error, exit status and standard error are copied over; standard output
    // is dropped.
    return {output.launched, output.launchError, output.exitStatus, output.standardError};
}

void LinuxWallpaperPlatform::sleep(std::chrono::milliseconds duration)
{
    // Blocks the calling thread for the whole duration.
    QThread::msleep(static_cast<unsigned long>(duration.count()));
}
