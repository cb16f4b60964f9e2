/*
 * Builds the tray panel from the same owned and lucky lists as the library, with the owned list
 * cut to the newest few.
 */
#include "MenuBarPanelModel.h"

#include "LibraryScreenModel.h"

MenuBarPanelModel MenuBarPanelModel::from(SignInStatus signIn, const QList<Wallpaper> &wallpapers,
                                          const QSet<QString> &ownedWallpaperIDs, Membership membership)
{
    MenuBarPanelModel model;
    const QList<Wallpaper> owned = ownedWallpapers(wallpapers, ownedWallpaperIDs);
    // first needs a count within the size: owning 20 gives 12 tiles, owning 5 gives 5.
    model.ownedRecent = owned.first(std::min(recentLimit, owned.size()));
    model.luckyPool = ::luckyPool(wallpapers, ownedWallpaperIDs, membership);
    // Only the signed-out status is checked here, so any other status shows tiles or the empty
    // body.
    if (signIn == SignInStatus::signedOut)
        model.body = MenuBarBody::signedOut;
    else
        model.body = model.ownedRecent.isEmpty() ? MenuBarBody::noWallpapers : MenuBarBody::quickSet;
    return model;
}

std::optional<Wallpaper> MenuBarPanelModel::selection(const std::optional<Wallpaper> &current) const
{
    // With no current selection and no tiles, the result stays empty.
    if (current || ownedRecent.isEmpty())
        return current;
    return ownedRecent.first();
}
