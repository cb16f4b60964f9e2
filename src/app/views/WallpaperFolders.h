#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The downloaded originals' folders, as the library's cards reveal them.
class WallpaperFolders : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The wallpaper's folder under the originals directory, downloaded or not.
    Q_INVOKABLE QString folder(const QString &slug) const;
    // Shows it selected in the file manager, or opens its parent folder.
    Q_INVOKABLE void reveal(const QString &slug) const;
};
