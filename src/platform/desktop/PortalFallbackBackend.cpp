/*
 * Serves desktops that have no backend of their own. Each setPicture first checks whether the
 * portal exports the Wallpaper interface by asking for its version property. If that call fails,
 * it returns a message that names the desktop; otherwise it hands the call to the embedded
 * PortalBackend. picture() always reports nothing.
 */
#include "PortalFallbackBackend.h"

PortalFallbackBackend::PortalFallbackBackend(QString desktopName, std::shared_ptr<SessionBus> bus)
    : m_desktopName(std::move(desktopName))
    , m_bus(bus)
    , m_portal(std::move(bus))
{
}

bool PortalFallbackBackend::portalOffersWallpapers() const
{
    // The portal service runs (or is started by this call) and has a backend for wallpapers:
    // xdg-desktop-portal exports the interface only then.
    const BusReply reply = m_bus->call({QString::fromLatin1(PortalBackend::service),
                                        QString::fromLatin1(PortalBackend::objectPath),
                                        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {QString::fromLatin1(PortalBackend::interface), QStringLiteral("version")}});
    // Only whether the call failed matters; the version value itself is ignored.
    return !reply.error;
}

std::optional<QString> PortalFallbackBackend::setPicture(const Display &display, const QString &imageFile)
{
    // Checked before each set, so no success is returned without a portal.
    if (!portalOffersWallpapers())
        return cannotSetText(imageFile);
    return m_portal.setPicture(display, imageFile);
}

std::optional<QString> PortalFallbackBackend::picture(const Display &) const
{
    return std::nullopt;
}

QString PortalFallbackBackend::cannotSetText(const QString &imageFile) const
{
    // %1 is the desktop name and %2 the image path.
    return QStringLiteral("Zarnova can't set the wallpaper on %1 yet. Set %2 with the desktop's own settings, "
                          "or install a desktop portal that sets wallpapers.")
        .arg(m_desktopName, imageFile);
}
