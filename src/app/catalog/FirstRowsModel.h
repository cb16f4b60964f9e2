#pragma once

#include <QSortFilterProxyModel>

// The first `limit` rows of its source, kept to that many as the source changes.
class FirstRowsModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit FirstRowsModel(int limit, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    int count() const { return rowCount(); }

signals:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    const int m_limit;
    QList<QMetaObject::Connection> m_sourceConnections;
};
