#pragma once

#include "Membership.h"
#include "SignInStatus.h"
#include "Wallpaper.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The tray panel's body, first case that applies.
enum class MenuBarBody { signedOut, noWallpapers, quickSet };

// What the tray panel shows: the newest owned wallpapers as tiles and the pool of the lucky pick.
struct MenuBarPanelModel {
    static constexpr qsizetype recentLimit = 12;

    MenuBarBody body = MenuBarBody::signedOut;
    // The newest owned wallpapers in catalog order, at most `recentLimit`.
    QList<Wallpaper> ownedRecent;
    // Not capped: the whole catalog for an active member, otherwise everything owned.
    QList<Wallpaper> luckyPool;

    static MenuBarPanelModel from(SignInStatus signIn, const QList<Wallpaper> &wallpapers,
                                  const QSet<QString> &ownedWallpaperIDs, Membership membership);

    // A selection stays (even when its wallpaper has left the tiles); without one the newest tile
    // is chosen.
    std::optional<Wallpaper> selection(const std::optional<Wallpaper> &current) const;
};
