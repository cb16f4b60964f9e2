#include "FirstRowsModel.h"

FirstRowsModel::FirstRowsModel(int limit, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_limit(limit)
{
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &FirstRowsModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &FirstRowsModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &FirstRowsModel::countChanged);
}

void FirstRowsModel::setSourceModel(QAbstractItemModel *source)
{
    for (const auto &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    QSortFilterProxyModel::setSourceModel(source);
    if (!source)
        return;
    // A row coming or going in front moves the others across the limit, which the proxy does
    // not re-check on its own.
    const auto recount = [this] { invalidateRowsFilter(); };
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        m_sourceConnections << connect(source, signal, this, recount);
}

bool FirstRowsModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return sourceRow < m_limit;
}
