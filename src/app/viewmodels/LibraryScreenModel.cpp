/*
 * Builds the library screen from sign-in, catalog, owned ids and membership, and supplies the
 * screen's message and toast texts. ownedWallpapers and luckyPool are also used by the tray
 * panel's model. from() fills the lists first and then derives the button and the content case
 * from them.
 */
#include "LibraryScreenModel.h"

#include "CountedNoun.h"
#include "RelativeTime.h"

QList<Wallpaper> ownedWallpapers(const QList<Wallpaper> &wallpapers, const QSet<QString> &ownedWallpaperIDs)
{
    QList<Wallpaper> owned;
    for (const Wallpaper &wallpaper : wallpapers) {
        // Walking the catalog rather than the id set keeps catalog order and drops ids the catalog
        // lacks.
        if (ownedWallpaperIDs.contains(wallpaper.id))
            owned << wallpaper;
    }
    return owned;
}

QList<Wallpaper> luckyPool(const QList<Wallpaper> &wallpapers, const QSet<QString> &ownedWallpaperIDs,
                           Membership membership)
{
    // A member's pool is the whole catalog, owned or not.
    return membership == Membership::active ? wallpapers : ownedWallpapers(wallpapers, ownedWallpaperIDs);
}

LibraryScreenModel LibraryScreenModel::from(SignInStatus signIn, const QList<Wallpaper> &wallpapers,
                                            const QSet<QString> &ownedWallpaperIDs, Membership membership)
{
    LibraryScreenModel model;
    model.owned = ownedWallpapers(wallpapers, ownedWallpaperIDs);
    model.luckyPool = ::luckyPool(wallpapers, ownedWallpaperIDs, membership);
    model.showsSubscriberBadge = membership == Membership::active;
    const bool signedIn = signIn == SignInStatus::signedIn;
    // The button needs sign-in and a non-empty pool, so a member who owns nothing still gets it
    // while the catalog has items.
    model.showsLuckyButton = signedIn && !model.luckyPool.isEmpty();
    // Signed-out comes first, then any owned wallpaper shows the grid. Only an empty library
    // splits on membership.
    if (!signedIn)
        model.content = LibraryContent::signedOut;
    else if (!model.owned.isEmpty())
        model.content = LibraryContent::grid;
    else
        model.content = membership == Membership::active ? LibraryContent::emptyMember : LibraryContent::emptyNonMember;
    return model;
}

QString LibraryScreenModel::countText() const
{
    return countedNoun(owned.size(), QStringLiteral("wallpaper"));
}

QString LibraryScreenModel::signedOutMessage(const QUrl &siteURL)
{
    // Only the host of the site address is used; its scheme and path are dropped.
    return QStringLiteral("Use the email you bought with at ") + siteURL.host() + QLatin1Char('.');
}

QString LibraryScreenModel::emptyMessage(Membership membership)
{
    return membership == Membership::active
               ? QStringLiteral("Install any wallpaper from Discover while you’re subscribed. Buy one to keep it "
                                "here forever.")
               : QStringLiteral("Wallpapers you buy show up here, ready to install.");
}

std::optional<QString> LibraryScreenModel::syncedText(const std::optional<QDateTime> &lastSynced,
                                                      const QDateTime &now)
{
    // A missing date and an invalid one both count as no sync yet.
    if (!lastSynced || !lastSynced->isValid())
        return std::nullopt;
    return QStringLiteral("Synced ") + namedRelativeTime(*lastSynced, now);
}

SyncErrorAction LibraryScreenModel::syncErrorAction(bool needsReauth)
{
    // A sign-in that needs renewing offers Sign In; any other sync error offers Retry.
    return needsReauth ? SyncErrorAction::signIn : SyncErrorAction::retry;
}

QString LibraryScreenModel::syncErrorActionTitle(SyncErrorAction action)
{
    return action == SyncErrorAction::signIn ? QStringLiteral("Sign In…") : QStringLiteral("Retry");
}

QString LibraryScreenModel::setToastText(const std::optional<QString> &lastOutcome, SetScope scope)
{
    // An empty outcome string counts as none, so the toast falls back to the request, such as "Set
    // for All Spaces.".
    if (lastOutcome && !lastOutcome->isEmpty())
        return *lastOutcome;
    return QStringLiteral("Set for ")
        + (scope == SetScope::thisSpace ? QStringLiteral("This Space") : QStringLiteral("All Spaces"))
        + QLatin1Char('.');
}

QString LibraryScreenModel::luckyToastText(const std::optional<QString> &lastOutcome)
{
    if (lastOutcome && !lastOutcome->isEmpty())
        return *lastOutcome;
    return QStringLiteral("Set a surprise wallpaper.");
}
