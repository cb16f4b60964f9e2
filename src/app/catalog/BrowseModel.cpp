/*
 * Turns a filter name into a source list and a sale flag for the inherited card filter, and
 * reports which of four grid states to show. Both setCatalog and setFilterName call follow, which
 * picks the catalog's packs list for the packs filter and its wallpapers list otherwise. Both then
 * emit contentChanged, because the status or the source behind content may have moved. Catalog
 * status changes reach contentChanged through a stored connection that is replaced on each catalog
 * swap.
 */
#include "BrowseModel.h"

#include "CatalogModels.h"

namespace {

// Indexed by BrowseFilter's value: filterName reads it by int(m_filter) and setFilterName turns a
// matching index back into a BrowseFilter, so its order must follow the enum.
constexpr const char *filterNames[] = {"allWallpapers", "packs", "deals"};
// Indexed by the value BrowseGrid::content returns, so its order must follow that enum.
constexpr const char *contentNames[] = {"skeleton", "loadError", "grid", "empty"};

}

BrowseModel::BrowseModel(QObject *parent)
    : CardFilterModel(parent)
{
    // A new row count can move content between grid and empty.
    connect(this, &CardFilterModel::countChanged, this, &BrowseModel::contentChanged);
    connect(this, &CardFilterModel::searchChanged, this, &BrowseModel::emptyStateChanged);
    connect(this, &BrowseModel::filterChanged, this, &BrowseModel::emptyStateChanged);
}

void BrowseModel::setCatalog(CatalogModels *catalog)
{
    if (catalog == m_catalog)
        return;
    // Drops the previous catalog's status link so an old catalog no longer fires contentChanged
    // here.
    disconnect(m_statusConnection);
    m_catalog = catalog;
    if (catalog)
        m_statusConnection = connect(catalog, &CatalogModels::statusChanged, this, &BrowseModel::contentChanged);
    // With a null catalog, follow clears the source model.
    follow();
    emit catalogChanged();
    emit contentChanged();
}

QString BrowseModel::filterName() const
{
    return QString::fromLatin1(filterNames[int(m_filter)]);
}

void BrowseModel::setFilterName(const QString &name)
{
    // Any unknown name falls back to allWallpapers, so "sale" selects allWallpapers.
    BrowseFilter filter = BrowseFilter::allWallpapers;
    for (int i = 0; i < int(std::size(filterNames)); ++i) {
        if (name == QLatin1String(filterNames[i]))
            filter = BrowseFilter(i);
    }
    if (filter == m_filter)
        return;
    m_filter = filter;
    follow();
    emit filterChanged();
    emit contentChanged();
}

void BrowseModel::follow()
{
    // Deals are the wallpapers list narrowed to items on sale; the other filters show every row of
    // their source.
    setOnSaleOnly(m_filter == BrowseFilter::deals);
    QAbstractItemModel *source = nullptr;
    if (m_catalog)
        source = m_filter == BrowseFilter::packs ? static_cast<QAbstractItemModel *>(m_catalog->packs())
                                                 : m_catalog->wallpapers();
    // Setting the same source again would reset the proxy for nothing.
    if (source != sourceModel())
        setSourceModel(source);
}

QString BrowseModel::content() const
{
    // Without a catalog, a default-constructed status is used.
    const CatalogStatus status = m_catalog ? m_catalog->status() : CatalogStatus{};
    return QString::fromLatin1(contentNames[int(BrowseGrid::content(status, rowCount()))]);
}

QString BrowseModel::loadError() const
{
    return m_catalog ? m_catalog->loadError() : QString();
}
