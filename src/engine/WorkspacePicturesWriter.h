#pragma once

#include "WallpaperPlatform.h"
#include "WallpaperWriterSupport.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The peer of the wallpaper store writer for desktops that keep a picture per workspace in their
// own settings: puts one picture on every workspace of every display, and saves and restores
// exactly what that replaces. Failures are thrown as WallpaperError.
class WorkspacePicturesWriter
{
public:
    virtual ~WorkspacePicturesWriter() = default;

    // Whether the desktop's settings can be written now; when not, why, in words for the user.
    virtual WallpaperWriterSupport support() = 0;
    // A self-contained record of the values that writing a picture everywhere would replace.
    virtual QByteArray savedValues(const QList<Display> &displays) = 0;
    // Writes the picture everywhere and returns how many workspaces it set. A failure leaves
    // every value as it was.
    virtual int write(const QList<Display> &displays, const QString &imageFile) = 0;
    // Whether every workspace names the picture now, read back from the desktop's settings.
    virtual bool shows(const QList<Display> &displays, const QString &imageFile) = 0;
    // Puts back the values of a record made by savedValues().
    virtual void restore(const QByteArray &savedValues) = 0;
};
