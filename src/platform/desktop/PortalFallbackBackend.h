#pragma once

#include "DesktopBackend.h"
#include "PortalBackend.h"
#include "SessionBus.h"

#include <memory>

// A desktop we have no way of our own to set (a Wayland compositor such as Hyprland or river,
// where a picture on XWayland's root window is never shown): the wallpaper portal when one answers
// on the session bus, otherwise a failure that names the desktop, never a success.
class PortalFallbackBackend : public DesktopBackend
{
public:
    PortalFallbackBackend(QString desktopName, std::shared_ptr<SessionBus> bus);

    QString name() const override { return m_desktopName; }
    WorkspacePictures workspacePictures() const override { return WorkspacePictures::oneForEveryWorkspace; }
    std::optional<QString> setPicture(const Display &display, const QString &imageFile) override;
    std::optional<QString> picture(const Display &display) const override;

    // What the user reads when no portal can set the picture.
    QString cannotSetText(const QString &imageFile) const;

private:
    // Asked on every set: a portal may be started on demand, or installed later.
    bool portalOffersWallpapers() const;

    QString m_desktopName;
    std::shared_ptr<SessionBus> m_bus;
    PortalBackend m_portal;
};
