/*
 * Chains two proxies: owned narrows the catalog's wallpapers to owned ones, and recent keeps the
 * first recentLimit rows of owned.
 */
#include "LibraryModels.h"

LibraryModels::LibraryModels(QObject *parent)
    : QObject(parent)
    , m_recent(recentLimit)
{
    m_owned.setOwnedOnly(true);
    m_recent.setSourceModel(&m_owned);
}

void LibraryModels::setCatalog(CatalogModels *catalog)
{
    if (catalog == m_catalog)
        return;
    m_catalog = catalog;
    m_owned.setSourceModel(catalog ? catalog->wallpapers() : nullptr);
    emit catalogChanged();
}
