/*
 * Builds the Discover page's sections as proxies over one CatalogModels: new arrivals and packs
 * cap the catalog's lists, deals keeps only wallpapers on sale, and featured shows one row taken
 * from the deals or, when there are none, from all wallpapers. setCatalog rewires every proxy
 * together, and chooseFeatured runs again on each catalog change and, queued, on each change of
 * the deals count.
 */
#include "DiscoverSections.h"

#include "CatalogModels.h"
#include "DiscoverLists.h"

DiscoverSections::DiscoverSections(QObject *parent)
    : QObject(parent)
    , m_featured(1)
    , m_newArrivals(int(DiscoverLists::newArrivalsLimit))
    , m_packs(int(DiscoverLists::packsLimit))
{
    m_deals.setOnSaleOnly(true);
    // Queued: the deals announce their count while their own reset is still reaching the
    // featured section, which must not switch its source in the middle of it.
    connect(&m_deals, &CardFilterModel::countChanged, this, &DiscoverSections::chooseFeatured, Qt::QueuedConnection);
}

void DiscoverSections::setCatalog(CatalogModels *catalog)
{
    if (catalog == m_catalog)
        return;
    // Dropping the old status connection first keeps a replaced catalog from still raising
    // contentChanged here.
    disconnect(m_statusConnection);
    m_catalog = catalog;
    if (catalog)
        m_statusConnection = connect(catalog, &CatalogModels::statusChanged, this, &DiscoverSections::contentChanged);
    m_newArrivals.setSourceModel(catalog ? catalog->wallpapers() : nullptr);
    m_deals.setSourceModel(catalog ? catalog->wallpapers() : nullptr);
    m_packs.setSourceModel(catalog ? catalog->packs() : nullptr);
    chooseFeatured();
    emit catalogChanged();
    emit contentChanged();
}

void DiscoverSections::chooseFeatured()
{
    QAbstractItemModel *source = nullptr;
    if (m_catalog)
        source = m_deals.count() > 0 ? static_cast<QAbstractItemModel *>(&m_deals) : m_catalog->wallpapers();
    if (source != m_featured.sourceModel())
        m_featured.setSourceModel(source);
}

QString DiscoverSections::content() const
{
    // Indexed by the value DiscoverLists::content returns, so this order has to follow that
    // value's order.
    static constexpr const char *names[] = {"loadError", "skeleton", "page"};
    // With no catalog, a default-built CatalogStatus decides what is shown.
    const CatalogStatus status = m_catalog ? m_catalog->status() : CatalogStatus{};
    return QString::fromLatin1(names[int(DiscoverLists::content(status))]);
}

QString DiscoverSections::loadError() const
{
    return m_catalog ? m_catalog->loadError() : QString();
}
