/*
 * Narrows the catalog's wallpapers to one pack's members and sorts them by their place in the
 * pack. readMembers rebuilds the id-to-place map whenever the catalog, the pack id or the
 * catalog's member lists change, then filters and sorts again.
 */
#include "PackMembersModel.h"

PackMembersModel::PackMembersModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Only a new member list reorders: a row's other changes keep its place.
    setSortRole(CardListModel::IdRole);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &PackMembersModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &PackMembersModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &PackMembersModel::countChanged);
}

void PackMembersModel::setCatalog(CatalogModels *catalog)
{
    if (catalog == m_catalog)
        return;
    disconnect(m_membersConnection);
    m_catalog = catalog;
    if (catalog)
        m_membersConnection = connect(catalog->packs(), &PackListModel::membersChanged, this, &PackMembersModel::readMembers);
    setSourceModel(catalog ? catalog->wallpapers() : nullptr);
    readMembers();
    emit catalogChanged();
}

void PackMembersModel::setPackId(const QString &packId)
{
    if (packId == m_packId)
        return;
    m_packId = packId;
    readMembers();
    emit packIdChanged();
}

void PackMembersModel::readMembers()
{
    QHash<QString, qsizetype> position;
    const QStringList members = m_catalog ? m_catalog->packs()->membersOf(m_packId) : QStringList();
    for (qsizetype i = 0; i < members.size(); ++i)
        position.insert(members[i], i);
    // An unchanged map skips the refilter and resort, so a membersChanged raised for another pack
    // leaves this view as it is.
    if (position == m_position)
        return;
    m_position = std::move(position);
    // invalidate re-runs the filter with the new map; sort(0) then orders the kept rows by
    // lessThan.
    invalidate();
    sort(0);
}

bool PackMembersModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return m_position.contains(sourceModel()->index(sourceRow, 0, sourceParent).data(CardListModel::IdRole).toString());
}

// Both ids are in the map, since the filter kept only members. Example: members ["b", "a"] give b
// place 0 and a place 1, so b sorts first whatever the catalog order.
bool PackMembersModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return m_position.value(left.data(CardListModel::IdRole).toString())
        < m_position.value(right.data(CardListModel::IdRole).toString());
}
