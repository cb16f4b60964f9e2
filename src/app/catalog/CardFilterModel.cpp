/*
 * Keeps a source row only when it passes each enabled test: on sale, owned, and a title matching
 * the search. Each setter ignores an unchanged value; otherwise it reruns the row filter and emits
 * its own signal. countChanged follows every insert, removal, reset or layout change of the proxy,
 * so count stays current for bindings.
 */
#include "CardFilterModel.h"

#include "BrowseFilter.h"
#include "CardListModel.h"

CardFilterModel::CardFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &CardFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &CardFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &CardFilterModel::countChanged);
}

void CardFilterModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    // Rows already shown may now fail or pass, so every source row is tested again.
    invalidateRowsFilter();
    emit searchChanged();
}

void CardFilterModel::setOnSaleOnly(bool onSaleOnly)
{
    if (onSaleOnly == m_onSaleOnly)
        return;
    m_onSaleOnly = onSaleOnly;
    invalidateRowsFilter();
    emit onSaleOnlyChanged();
}

void CardFilterModel::setOwnedOnly(bool ownedOnly)
{
    if (ownedOnly == m_ownedOnly)
        return;
    m_ownedOnly = ownedOnly;
    invalidateRowsFilter();
    emit ownedOnlyChanged();
}

bool CardFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // A list model has only column 0, where all the roles are read.
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    // An enabled test that fails rejects the row before the title is read.
    if (m_onSaleOnly && !row.data(CardListModel::OnSaleRole).toBool())
        return false;
    if (m_ownedOnly && !row.data(CardListModel::OwnedRole).toBool())
        return false;
    // Without a search every row stays, and a large catalog is not read title by title.
    return m_search.isEmpty() || BrowseGrid::titleMatches(row.data(CardListModel::TitleRole).toString(), m_search);
}
