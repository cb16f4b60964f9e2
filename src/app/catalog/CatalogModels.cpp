/*
 * Holds the wallpaper and pack card lists and mirrors the store, library, cart and download
 * services into them. follow connects one small refresh to each service signal, then runs every
 * refresh once, so the lists match the services' current state without waiting for a change.
 * status combines loading, the load error and whether any wallpaper is loaded. setLoading and
 * setLoadError emit statusChanged only on a real change.
 */
#include "CatalogModels.h"

#include "CartService.h"
#include "DownloadService.h"
#include "LibraryService.h"
#include "StoreService.h"

CatalogModels::CatalogModels(std::function<bool(const Pack &)> isSubscriberOnly, QObject *parent)
    : QObject(parent)
    , m_packs(std::move(isSubscriberOnly))
{
    // Whether anything is loaded is part of the state the screens switch on.
    connect(&m_wallpapers, &CardListModel::countChanged, this, &CatalogModels::statusChanged);
}

CatalogStatus CatalogModels::status() const
{
    // Only wallpaper rows decide isEmpty, since packs do not count; an empty error string counts
    // as no error.
    return {.isLoading = m_isLoading, .hasLoadError = !m_loadError.isEmpty(), .isEmpty = m_wallpapers.count() == 0};
}

void CatalogModels::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit statusChanged();
}

void CatalogModels::setLoadError(const QString &error)
{
    // Repeated errors with the same text do not re-emit statusChanged.
    if (error == m_loadError)
        return;
    m_loadError = error;
    emit statusChanged();
}

void CatalogModels::follow(StoreService &store, LibraryService &library, CartService &cart, DownloadService &downloads)
{
    const auto settings = [this, &store] {
        m_wallpapers.setDefaultPriceCents(store.settings().defaultWallpaperPriceCents);
        m_packs.setDefaultPriceCents(store.settings().defaultPackPriceCents);
    };
    const auto wallpapers = [this, &store] { m_wallpapers.setWallpapers(store.wallpapers()); };
    const auto packs = [this, &store] { m_packs.setPacks(store.packs()); };
    const auto members = [this, &store] { m_packs.setMembers(store.packMembers()); };
    const auto subscriberOnly = [this, &store] { m_wallpapers.setSubscriberOnly(store.subscriberOnlyWallpaperIDs()); };
    const auto loading = [this, &store] { setLoading(store.isLoading()); };
    // A store with no error gives an empty string, which status reads as no load error.
    const auto loadError = [this, &store] { setLoadError(store.loadError().value_or(QString())); };
    const auto owned = [this, &library] { m_wallpapers.setOwned(library.ownedWallpaperIDs()); };
    // Both lists get the same membership, derived from the library's subscription.
    const auto membership = [this, &library] {
        m_wallpapers.setMembership(membershipOf(library.subscription()));
        m_packs.setMembership(membershipOf(library.subscription()));
    };
    // Each list keeps only the cart lines of its own kind.
    const auto cartLines = [this, &cart] {
        m_wallpapers.setCart(cart.items());
        m_packs.setCart(cart.items());
    };
    const auto progress = [this, &downloads] { m_wallpapers.setDownloadProgress(downloads.progress()); };

    connect(&store, &StoreService::settingsChanged, this, settings);
    connect(&store, &StoreService::wallpapersChanged, this, wallpapers);
    connect(&store, &StoreService::packsChanged, this, packs);
    connect(&store, &StoreService::packMembersChanged, this, members);
    connect(&store, &StoreService::subscriberOnlyWallpaperIDsChanged, this, subscriberOnly);
    connect(&store, &StoreService::isLoadingChanged, this, loading);
    connect(&store, &StoreService::loadErrorChanged, this, loadError);
    connect(&library, &LibraryService::ownedWallpaperIDsChanged, this, owned);
    connect(&library, &LibraryService::subscriptionChanged, this, membership);
    connect(&cart, &CartService::itemsChanged, this, cartLines);
    connect(&downloads, &DownloadService::progressChanged, this, progress);
    // Requests go the other way: screens ask the catalog, and the store does the loading.
    connect(this, &CatalogModels::reloadRequested, &store, &StoreService::requestReload);
    connect(this, &CatalogModels::loadRequested, &store, &StoreService::requestLoadIfNeeded);
    // Settings first: the cards' prices depend on them.
    settings();
    wallpapers();
    packs();
    members();
    subscriberOnly();
    // Loading and error are applied after the lists are filled.
    loading();
    loadError();
    owned();
    membership();
    cartLines();
    progress();
}
