#include "WallpaperFolders.h"

#include "AppConfig.h"
#include "DBusSessionBus.h"
#include "DownloadService.h"
#include "FolderRevealer.h"

#include <QDesktopServices>
#include <QDir>

QString WallpaperFolders::folder(const QString &slug) const
{
    // A slug names one folder inside the originals directory, never a way out of it.
    if (!DownloadService::isFolderName(slug))
        return AppConfig::wallpapersDirectory();
    return AppConfig::wallpapersDirectory() + u'/' + slug;
}

void WallpaperFolders::reveal(const QString &slug) const
{
    DBusSessionBus bus;
    FolderRevealer(bus, [](const QUrl &url) { return QDesktopServices::openUrl(url); }).reveal(folder(slug));
}
