/*
 * Builds minimal published Wallpaper and Pack records whose slug, title and preview path come from
 * the id, so tests can predict them. A missing price means the default price applies, which tests
 * pass separately to the models. wallpapers(n) yields w1 through wn in that order.
 */
#pragma once

#include "Pack.h"
#include "Wallpaper.h"

#include <QList>

#include <optional>

// Small catalog records for the view-logic tables: only the fields the screens read.
inline Wallpaper wallpaper(const QString &id, std::optional<qint64> priceCents = std::nullopt,
                           const QString &title = QString())
{
    Wallpaper w;
    w.id = id;
    w.slug = id + QStringLiteral("-slug");
    // An empty title falls back to one built from the id, such as "Wallpaper w1".
    w.title = title.isEmpty() ? QStringLiteral("Wallpaper ") + id : title;
    w.priceCents = priceCents;
    w.landscapePreviewPath = QStringLiteral("previews/") + id + QStringLiteral(".jpg");
    w.isPublished = true;
    return w;
}

inline Pack pack(const QString &id, std::optional<qint64> priceCents = std::nullopt, const QString &title = QString())
{
    Pack p;
    p.id = id;
    p.slug = id + QStringLiteral("-slug");
    p.title = title.isEmpty() ? QStringLiteral("Pack ") + id : title;
    p.priceCents = priceCents;
    p.previewPath = QStringLiteral("packs/") + id + QStringLiteral(".jpg");
    p.isPublished = true;
    return p;
}

// "w1" … "wN", newest first, every one at the default price.
inline QList<Wallpaper> wallpapers(int count)
{
    QList<Wallpaper> list;
    for (int i = 1; i <= count; ++i)
        list << wallpaper(QStringLiteral("w%1").arg(i));
    return list;
}
