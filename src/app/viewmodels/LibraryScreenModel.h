#pragma once

#include "Membership.h"
#include "SignInStatus.h"
#include "Wallpaper.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// The library's content, first case that applies.
enum class LibraryContent { signedOut, emptyMember, emptyNonMember, grid };

// What the sync error's button offers.
enum class SyncErrorAction { signIn, retry };

// Where a set from the library applies.
enum class SetScope { thisSpace, allSpaces };

// What the library screen shows, from the catalog (newest first) and the library's state.
struct LibraryScreenModel {
    LibraryContent content = LibraryContent::signedOut;
    // The owned wallpapers in catalog order.
    QList<Wallpaper> owned;
    // A member picks from the whole catalog, everybody else from what they own.
    QList<Wallpaper> luckyPool;
    bool showsSubscriberBadge = false;
    bool showsLuckyButton = false;

    static LibraryScreenModel from(SignInStatus signIn, const QList<Wallpaper> &wallpapers,
                                   const QSet<QString> &ownedWallpaperIDs, Membership membership);

    // "1 wallpaper", "2 wallpapers".
    QString countText() const;

    // "Use the email you bought with at example.com."
    static QString signedOutMessage(const QUrl &siteURL);
    static QString emptyMessage(Membership membership);
    // "Synced 5 minutes ago"; none before the first sync.
    static std::optional<QString> syncedText(const std::optional<QDateTime> &lastSynced, const QDateTime &now);
    static SyncErrorAction syncErrorAction(bool needsReauth);
    static QString syncErrorActionTitle(SyncErrorAction action);
    // The controller's outcome, or what was asked for when it reported none.
    static QString setToastText(const std::optional<QString> &lastOutcome, SetScope scope);
    static QString luckyToastText(const std::optional<QString> &lastOutcome);
};

// The wallpapers of `wallpapers` whose id is in `ownedWallpaperIDs`, in catalog order.
QList<Wallpaper> ownedWallpapers(const QList<Wallpaper> &wallpapers, const QSet<QString> &ownedWallpaperIDs);
// The whole catalog for an active member, otherwise the owned wallpapers.
QList<Wallpaper> luckyPool(const QList<Wallpaper> &wallpapers, const QSet<QString> &ownedWallpaperIDs,
                           Membership membership);
