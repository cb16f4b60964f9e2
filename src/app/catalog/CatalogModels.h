#pragma once

#include "CatalogStatus.h"
#include "PackListModel.h"
#include "WallpaperListModel.h"

#include <QObject>

class CartService;
class DownloadService;
class LibraryService;
class StoreService;

// The catalog's two lists and its loading state, the one source every store screen's models
// filter. Built once; follow() keeps it in step with the services.
class CatalogModels : public QObject
{
    Q_OBJECT
    Q_PROPERTY(WallpaperListModel *wallpapers READ wallpapers CONSTANT)
    Q_PROPERTY(PackListModel *packs READ packs CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY statusChanged)
    // Empty when there is none.
    Q_PROPERTY(QString loadError READ loadError NOTIFY statusChanged)

public:
    explicit CatalogModels(std::function<bool(const Pack &)> isSubscriberOnly, QObject *parent = nullptr);

    WallpaperListModel *wallpapers() { return &m_wallpapers; }
    PackListModel *packs() { return &m_packs; }
    bool isLoading() const { return m_isLoading; }
    QString loadError() const { return m_loadError; }
    CatalogStatus status() const;

    void setLoading(bool loading);
    void setLoadError(const QString &error);

    // For the screens: "Try Again", and the store being shown.
    Q_INVOKABLE void requestReload() { emit reloadRequested(); }
    Q_INVOKABLE void requestLoadIfNeeded() { emit loadRequested(); }

    // Publishes each service's changes to the rows they touch.
    void follow(StoreService &store, LibraryService &library, CartService &cart, DownloadService &downloads);

signals:
    void statusChanged();
    void reloadRequested();
    void loadRequested();

private:
    WallpaperListModel m_wallpapers;
    PackListModel m_packs;
    bool m_isLoading = false;
    QString m_loadError;
};
