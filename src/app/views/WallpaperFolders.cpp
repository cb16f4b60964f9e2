#include "WallpaperFolders.h"

#include "AppConfig.h"
#include "DBusSessionBus.h"
#include "FolderRevealer.h"

#include <QDesktopServices>
#include <QDir>

QString WallpaperFolders::folder(const QString &slug) const
{
    // A slug names one folder inside the originals directory, never a way out of it.
    if (slug.isEmpty() || slug.contains(QLatin1Char('/')) || slug == QLatin1String(".") || slug == QLatin1String(".."))
        return AppConfig::wallpapersDirectory();
    return QDir(AppConfig::wallpapersDirectory()).filePath(slug);
}

void WallpaperFolders::reveal(const QString &slug) const
{
    DBusSessionBus bus;
    FolderRevealer(bus, [](const QUrl &url) { return QDesktopServices::openUrl(url); }).reveal(folder(slug));
}
