#pragma once

#include "CatalogStatus.h"
#include "Pack.h"
#include "Wallpaper.h"

#include <QList>
#include <QString>

#include <optional>

// The three catalog grids of the sidebar.
enum class BrowseFilter { allWallpapers, packs, deals };

// The panel a grid shows when it has nothing to list.
struct EmptyState {
    QString symbol;
    QString title;
    QString message;
    // None: the panel has no button.
    std::optional<QString> actionTitle;

    bool operator==(const EmptyState &) const = default;
};

// What a browse grid shows, in order of precedence.
enum class BrowseContent { skeleton, loadError, grid, empty };

// Filtering and search of one grid. Only titles are searched: case-insensitive,
// locale-aware containment; an empty search keeps everything.
class BrowseGrid
{
public:
    static QList<Wallpaper> wallpapers(BrowseFilter filter, const QString &search, const QList<Wallpaper> &catalog,
                                       qint64 defaultWallpaperPriceCents);
    static QList<Pack> packs(const QString &search, const QList<Pack> &catalog);

    static EmptyState emptyState(BrowseFilter filter, const QString &search);
    // A load error wins over a loaded catalog: the grid shows it even with items.
    static BrowseContent content(const CatalogStatus &catalog, qsizetype filteredCount);

    static QString title(BrowseFilter filter);
    static QString searchPrompt(BrowseFilter filter);

    static bool titleMatches(const QString &title, const QString &search);
};
