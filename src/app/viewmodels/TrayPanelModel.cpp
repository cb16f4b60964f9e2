/*
 * Derives the tray panel from sign-in state, owned wallpapers and membership, and picks a default
 * selection.
 */
#include "TrayPanelModel.h"

#include "LibraryScreenModel.h"

TrayPanelModel TrayPanelModel::from(SignInStatus signIn, const QList<Wallpaper> &wallpapers,
                                          const QSet<QString> &ownedWallpaperIDs, Membership membership)
{
    TrayPanelModel model;
    const QList<Wallpaper> owned = ownedWallpapers(wallpapers, ownedWallpaperIDs);
    model.ownedRecent = owned.first(std::min(recentLimit, owned.size()));
    // The global qualifier is needed because the member luckyPool would otherwise hide the free
    // function here.
    model.luckyPool = ::luckyPool(wallpapers, ownedWallpaperIDs, membership);
    if (signIn == SignInStatus::signedOut)
        model.body = TrayPanelBody::signedOut;
    else
        model.body = model.ownedRecent.isEmpty() ? TrayPanelBody::noWallpapers : TrayPanelBody::quickSet;
    return model;
}

std::optional<Wallpaper> TrayPanelModel::selection(const std::optional<Wallpaper> &current) const
{
    // A current selection is kept; otherwise the first recent wallpaper, or none when the list is
    // empty.
    if (current || ownedRecent.isEmpty())
        return current;
    return ownedRecent.first();
}
