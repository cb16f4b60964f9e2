/*
 * Works out which xfconf properties in the xfce4-desktop channel hold the backdrop picture. read
 * lists everything under /backdrop and checks single-workspace mode, in which every workspace
 * shows one shared workspace number. shownWorkspace names the folder shown now for a monitor.
 * everyWorkspace builds each monitor-by-workspace folder from the displays, the X11 hints and the
 * existing properties. pictureSettings turns those folders into writes of the image style and the
 * last image. x11Hints reads the current desktop and the desktop count from the root window.
 */
#include "XfceBackdrop.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// Xlib declares its own Display type; renaming it keeps it from clashing with the engine's Display
// used below.
#define Display XDisplay
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Display

namespace {

const QString singleModeProperty = QStringLiteral("/backdrop/single-workspace-mode");
const QString singleNumberProperty = QStringLiteral("/backdrop/single-workspace-number");
constexpr int zoomStyle = 5;  // fill the display, cropped

std::optional<int> rootCardinal(XDisplay *display, const char *name)
{
    // With only_if_exists set, an atom nobody created gives None and no atom is made.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    std::optional<int> value;
    // Asks for at most one 32-bit CARDINAL. Xlib returns format-32 data as longs, hence the
    // unsigned long read.
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success
        && type == XA_CARDINAL && format == 32 && count == 1 && data)
        value = int(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return value;
}

QString workspaceFolder(const QString &monitorFolder, int workspace)
{
    return monitorFolder + QStringLiteral("/workspace") + QString::number(workspace);
}

QString monitorFolder(const QString &monitor)
{
    return QStringLiteral("/backdrop/screen0/monitor") + monitor;
}

} // namespace

const QString XfceBackdrop::channelName = QStringLiteral("xfce4-desktop");

XfceBackdrop::WorkspaceHints XfceBackdrop::x11Hints()
{
    XDisplay *display = XOpenDisplay(nullptr);
    // With no X display both hints stay empty.
    if (!display)
        return {};
    const WorkspaceHints hints{rootCardinal(display, "_NET_CURRENT_DESKTOP"),
                               rootCardinal(display, "_NET_NUMBER_OF_DESKTOPS")};
    XCloseDisplay(display);
    return hints;
}

std::optional<QString> XfceBackdrop::read(const XfconfChannel &channel, const WorkspaceHints &hints,
                                          XfceBackdrop *layout)
{
    XfceBackdrop backdrop;
    backdrop.m_hints = hints;
    // layout is written only after every read succeeds; on any error it is left untouched.
    if (auto error = channel.list(QStringLiteral("/backdrop"), &backdrop.m_existing))
        return error;
    // An absent mode property counts as single mode, and any value other than "false" does too.
    QString mode = QStringLiteral("true");
    if (backdrop.m_existing.contains(singleModeProperty)) {
        if (auto error = channel.read(singleModeProperty, &mode))
            return error;
    }
    if (mode != QLatin1String("false")) {
        QString number = QStringLiteral("0");
        if (backdrop.m_existing.contains(singleNumberProperty)) {
            if (auto error = channel.read(singleNumberProperty, &number))
                return error;
        }
        // A negative or non-numeric number becomes 0.
        backdrop.m_sharedWorkspace = std::max(0, number.toInt());
    }
    *layout = std::move(backdrop);
    return std::nullopt;
}

std::optional<QString> XfceBackdrop::shownWorkspace(const QString &monitor) const
{
    // The shared workspace wins over the current one. E.g. shared 2 on monitor HDMI-1 gives
    // /backdrop/screen0/monitorHDMI-1/workspace2; with neither value there is no folder.
    const std::optional<int> workspace = m_sharedWorkspace ? m_sharedWorkspace : m_hints.current;
    if (!workspace)
        return std::nullopt;
    return workspaceFolder(monitorFolder(monitor), *workspace);
}

QStringList XfceBackdrop::everyWorkspace(const QList<Display> &displays) const
{
    QStringList monitors;
    for (const Display &display : displays)
        monitors.append(monitorFolder(display.name));
    QList<int> workspaces;
    if (m_sharedWorkspace) {
        workspaces.append(*m_sharedWorkspace);
    } else {
        // E.g. a count of 4 with current 1 gives 0,1,2,3,1; the duplicate is removed below.
        for (int i = 0; i < m_hints.count.value_or(0); ++i)
            workspaces.append(i);
        if (m_hints.current)
            workspaces.append(*m_hints.current);
    }
    // Monitors unplugged now keep their settings; with one picture per workspace, every
    // workspace xfdesktop has settings for counts too.
    static const QRegularExpression folder(QStringLiteral("^(/backdrop/screen\\d+/monitor[^/]+)/workspace(\\d+)/"));
    // The trailing slash in the pattern matches only properties inside a workspace folder. The
    // captured monitor keeps its screen number, so monitors on other screens are included too.
    for (const QString &property : m_existing) {
        const QRegularExpressionMatch match = folder.match(property);
        if (!match.hasMatch())
            continue;
        monitors.append(match.captured(1));
        if (!m_sharedWorkspace)
            workspaces.append(match.captured(2).toInt());
    }
    monitors.removeDuplicates();
    std::sort(workspaces.begin(), workspaces.end());
    // Sorting first lets unique drop every duplicate, not just adjacent ones.
    workspaces.erase(std::unique(workspaces.begin(), workspaces.end()), workspaces.end());

    QStringList folders;
    // E.g. display eDP-1, an existing property under screen0/monitorDP-2/workspace3, no shared
    // workspace and a count of 2 give 2 monitors by workspaces 0, 1 and 3, which makes 6 folders.
    for (const QString &monitor : std::as_const(monitors)) {
        for (const int workspace : std::as_const(workspaces))
            folders.append(workspaceFolder(monitor, workspace));
    }
    return folders;
}

XfconfChannel::Settings XfceBackdrop::pictureSettings(const QStringList &workspaces, const QString &imageFile)
{
    XfconfChannel::Settings settings;
    for (const QString &workspace : workspaces) {
        // Each folder gets two settings, the style first and then the picture path.
        settings.append({workspace + QStringLiteral("/image-style"), QStringLiteral("int"), QString::number(zoomStyle)});
        settings.append({workspace + QStringLiteral("/last-image"), QStringLiteral("string"), imageFile});
    }
    return settings;
}
