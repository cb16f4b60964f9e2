/*
 * Sets the picture through the wallpaper portal's SetWallpaperFile method. It passes an open file
 * descriptor with the options background-only and no preview, and reads the portal's response code
 * from the reply. picture() always reports nothing, and the display is ignored.
 */
#include "PortalBackend.h"

#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QVariantMap>

PortalBackend::PortalBackend(std::shared_ptr<SessionBus> bus)
    : m_bus(std::move(bus))
{
}

std::optional<QString> PortalBackend::setPicture(const Display &, const QString &imageFile)
{
    // The portal refuses file: URIs; it takes an open file descriptor.
    QFile file(imageFile);
    // The file must be open for the whole call, since the portal reads the descriptor; it closes
    // when the method returns.
    if (!file.open(QIODevice::ReadOnly))
        return imageFile + QStringLiteral(": ") + file.errorString();
    const QVariantMap options{{QStringLiteral("set-on"), QStringLiteral("background")},
                              {QStringLiteral("show-preview"), false}};
    const BusReply reply = m_bus->callPortalRequest(
        {QString::fromLatin1(service), QString::fromLatin1(objectPath), QString::fromLatin1(interface),
         QStringLiteral("SetWallpaperFile"),
         {QString(), QVariant::fromValue(QDBusUnixFileDescriptor(file.handle())), options}});
    if (reply.error)
        return *reply.error;
    // An empty reply counts as 2, i.e. denied. Code 1 means cancelled, and any code other than 0
    // or 1 also means denied.
    switch (reply.values.isEmpty() ? 2u : reply.values.first().toUInt()) {
    case 0: return std::nullopt;
    case 1: return QStringLiteral("the wallpaper change was cancelled");
    default: return QStringLiteral("the desktop portal denied the wallpaper change");
    }
}

std::optional<QString> PortalBackend::picture(const Display &) const
{
    return std::nullopt;
}
