#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the detail sheets, and the cards not listed from the catalog's models, show, in the shape
// QML binds to. Each call takes the services' published state as one `catalog` map (keys: settings, wallpapers, packs, packMembers,
// subscriberOnlyWallpaperIDs, isLoading, loadError, ownedWallpaperIDs, subscription, cartItems,
// downloadProgress; records in their JSON form) and leaves every decision to the view-logic types.
class StorePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // {kind, id, path, title, subtitle, owned, locked, includedWithSubscription, price, accessibleName, item}
    Q_INVOKABLE QVariantMap wallpaperCard(const QVariantMap &wallpaper, const QVariantMap &catalog) const;
    Q_INVOKABLE QVariantMap packCard(const QVariantMap &pack, const QVariantMap &catalog) const;

    // {owned, includedWithSubscription, locked, price, resolutionText, inCart, actionBar, showsProgress,
    //  progressText, progress, cartLine}
    Q_INVOKABLE QVariantMap wallpaperDetail(const QVariantMap &wallpaper, const QVariantMap &catalog,
                                            bool busy) const;
    // {count, countText, members (wallpaper cards), includedWithSubscription, price, inCart, actionBar,
    //  cartLine}
    Q_INVOKABLE QVariantMap packDetail(const QVariantMap &pack, const QVariantMap &catalog) const;

    // Amounts in US dollars, "en_US" whatever the user's locale.
    Q_INVOKABLE QString money(qint64 cents) const;
    Q_INVOKABLE QString priceAccessibilityText(const QVariantMap &price) const;
};
