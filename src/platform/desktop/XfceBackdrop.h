#pragma once

#include "WallpaperPlatform.h"
#include "XfconfChannel.h"

#include <functional>

// Where xfdesktop takes each monitor's picture from, read from its settings and the window
// manager's workspace hints. xfdesktop shows one workspace's picture on every workspace unless
// "/backdrop/single-workspace-mode" is explicitly false: then the one "single-workspace-number"
// names (0 when unset); otherwise each workspace shows its own.
class XfceBackdrop
{
public:
    // The window manager's _NET_CURRENT_DESKTOP and _NET_NUMBER_OF_DESKTOPS, where it keeps them.
    struct WorkspaceHints
    {
        std::optional<int> current;
        std::optional<int> count;
    };
    using Hints = std::function<WorkspaceHints()>;
    // The hints on the X root window.
    static WorkspaceHints x11Hints();

    static const QString channelName;  // "xfce4-desktop"

    // Reads the layout now; the error is xfconf's when its settings cannot be read.
    static std::optional<QString> read(const XfconfChannel &channel, const WorkspaceHints &hints, XfceBackdrop *layout);

    bool sharesOnePicture() const { return m_sharedWorkspace.has_value(); }
    const QStringList &existing() const { return m_existing; }

    // The settings folder of the workspace the monitor shows now
    // ("/backdrop/screen0/monitorHDMI-1/workspace2"); nothing when that cannot be told.
    std::optional<QString> shownWorkspace(const QString &monitor) const;
    // Every workspace of every monitor whose picture can show: the connected displays' and those
    // xfdesktop has settings for. With one shared picture, only the workspace it comes from.
    QStringList everyWorkspace(const QList<Display> &displays) const;

    // The settings that show `imageFile` filling the display, per workspace folder.
    static XfconfChannel::Settings pictureSettings(const QStringList &workspaces, const QString &imageFile);

private:
    QStringList m_existing;
    std::optional<int> m_sharedWorkspace;  // set in single-workspace mode
    WorkspaceHints m_hints;
};
