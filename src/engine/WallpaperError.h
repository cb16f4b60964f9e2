#pragma once

#include "ZarnovaError.h"

#include <QString>

// The wallpaper module's own failures, thrown as exceptions; what() is the description in UTF-8.
class WallpaperError : public ZarnovaError
{
public:
    enum class Reason { unexpectedStoreFormat, storeMissing, applyFailed };
    static WallpaperError unexpectedStoreFormat(const QString &detail);
    static WallpaperError storeMissing(const QString &path);
    static WallpaperError applyFailed(const QString &detail);
    Reason reason() const { return m_reason; }
    // The case's payload: the detail, or the path for storeMissing.
    QString detail() const { return m_detail; }

private:
    WallpaperError(Reason reason, const QString &detail);
    static QString describe(Reason reason, const QString &detail);
    Reason m_reason;
    QString m_detail;
};
