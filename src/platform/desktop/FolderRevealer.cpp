#include "FolderRevealer.h"

#include <QDir>
#include <QFileInfo>

FolderRevealer::FolderRevealer(SessionBus &bus, OpenURL openURL)
    : m_bus(bus)
    , m_openURL(std::move(openURL))
{
}

RevealMethod FolderRevealer::reveal(const QString &folder)
{
    const QString parent = QFileInfo(folder).absolutePath();
    // A folder not downloaded yet is still named; its parent must exist for either way to show it.
    QDir().mkpath(parent);
    const BusReply reply = m_bus.call({
        .service = QStringLiteral("org.freedesktop.FileManager1"),
        .path = QStringLiteral("/org/freedesktop/FileManager1"),
        .interface = QStringLiteral("org.freedesktop.FileManager1"),
        .method = QStringLiteral("ShowItems"),
        .arguments = {QStringList{QUrl::fromLocalFile(folder).toString()}, QString()},
    });
    if (!reply.error)
        return RevealMethod::fileManager;
    return m_openURL(QUrl::fromLocalFile(parent)) ? RevealMethod::parentFolder : RevealMethod::failed;
}
