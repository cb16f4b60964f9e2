#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the library screen and the tray panel show, in the shape QML binds to. `catalog` is the
// map CatalogState gathers (wallpapers, settings, ownedWallpaperIDs, subscription, …).
class LibraryPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // {content: "signedOut" | "emptyMember" | "emptyNonMember" | "grid", cards (owned wallpaper
    //  cards), luckyPool (wallpaper records), countText, showsSubscriberBadge, showsLuckyButton,
    //  signedOutMessage, emptyMessage}
    Q_INVOKABLE QVariantMap library(const QVariantMap &catalog, bool signedIn) const;
    // "Synced 5 minutes ago", or "" before the first sync.
    Q_INVOKABLE QString syncedText(const QVariant &lastSynced, const QDateTime &now) const;
    Q_INVOKABLE QString syncErrorActionTitle(bool needsReauth) const;
    // `scope` is "thisSpace" or "allSpaces".
    Q_INVOKABLE QString setToastText(const QString &lastOutcome, const QString &scope) const;
    Q_INVOKABLE QString luckyToastText(const QString &lastOutcome) const;

    // {body: "signedOut" | "noWallpapers" | "quickSet", ownedRecent, luckyPool (wallpaper records)}
    Q_INVOKABLE QVariantMap menuBar(const QVariantMap &catalog, bool signedIn) const;
    // The tile to select: `current` when there is one, else the newest owned wallpaper (or null).
    // An empty `current` map is no selection.
    Q_INVOKABLE QVariant panelSelection(const QVariantMap &current, const QVariantMap &panel) const;
};
