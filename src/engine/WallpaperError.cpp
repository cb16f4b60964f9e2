#include "WallpaperError.h"

WallpaperError::WallpaperError(Reason reason, const QString &detail)
    : ZarnovaError(Kind::wallpaper, describe(reason, detail))
    , m_reason(reason)
    , m_detail(detail)
{
}

WallpaperError WallpaperError::unexpectedStoreFormat(const QString &detail)
{
    return {Reason::unexpectedStoreFormat, detail};
}

WallpaperError WallpaperError::storeMissing(const QString &path)
{
    return {Reason::storeMissing, path};
}

WallpaperError WallpaperError::applyFailed(const QString &detail)
{
    return {Reason::applyFailed, detail};
}

QString WallpaperError::describe(Reason reason, const QString &detail)
{
    switch (reason) {
    case Reason::unexpectedStoreFormat:
        return QStringLiteral("Unexpected wallpaper store format: ") + detail;
    case Reason::storeMissing:
        return QStringLiteral("Wallpaper store not found at ") + detail;
    case Reason::applyFailed:
        return QStringLiteral("Failed to apply wallpaper: ") + detail;
    }
    Q_UNREACHABLE();
}
