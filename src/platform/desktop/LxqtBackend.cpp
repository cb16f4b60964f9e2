/*
 * Sets and reads LXQt's desktop picture through pcmanfm-qt. setPicture calls the setWallpaper bus
 * method and then confirms the result with picture(), which reads Desktop/Wallpaper from
 * settingsFile() as an INI file. The display argument is ignored, so every display gets the same
 * picture.
 */
#include "LxqtBackend.h"

#include <QFileInfo>
#include <QSettings>

LxqtBackend::LxqtBackend(std::shared_ptr<SessionBus> bus, QString configHome)
    : m_bus(std::move(bus))
    , m_configHome(std::move(configHome))
{
}

QString LxqtBackend::settingsFile() const
{
    const QString lxqt = m_configHome + QStringLiteral("/pcmanfm-qt/lxqt/settings.conf");
    const QString fallback = m_configHome + QStringLiteral("/pcmanfm-qt/default/settings.conf");
    // The lxqt path is returned whenever it exists, and also when neither file exists, so a later
    // read then finds nothing.
    return !QFileInfo::exists(lxqt) && QFileInfo::exists(fallback) ? fallback : lxqt;
}

std::optional<QString> LxqtBackend::setPicture(const Display &display, const QString &imageFile)
{
    // pcmanfm-qt takes only color, stretch, fit, center and tile from a caller, though its
    // preferences know zoom; stretch is the one that fills the screen.
    const BusReply reply = m_bus->call({QStringLiteral("org.pcmanfm.PCManFM"), QStringLiteral("/Application"),
                                        QStringLiteral("org.pcmanfm.Application"), QStringLiteral("setWallpaper"),
                                        {imageFile, QStringLiteral("stretch")}});
    if (reply.error)
        return QStringLiteral("LXQt's desktop (pcmanfm-qt) did not answer: ") + *reply.error;
    // This is an exact string comparison, and a missing or empty value (nullopt) never equals
    // imageFile.
    if (picture(display) != imageFile)
        return QStringLiteral("LXQt's desktop did not take the picture (%1 names another)").arg(settingsFile());
    return std::nullopt;
}

std::optional<QString> LxqtBackend::picture(const Display &) const
{
    // A fresh QSettings on each call reads the file as it is saved right now, not a cached copy.
    const QString file = QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("Desktop/Wallpaper")).toString();
    if (file.isEmpty())
        return std::nullopt;
    return file;
}
