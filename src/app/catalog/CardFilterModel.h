#pragma once

#include <QSortFilterProxyModel>

// Cards narrowed by a title search, to the items on sale (the deals) or to the owned ones (the
// library); in source order.
class CardFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool onSaleOnly READ onSaleOnly WRITE setOnSaleOnly NOTIFY onSaleOnlyChanged)
    Q_PROPERTY(bool ownedOnly READ ownedOnly WRITE setOwnedOnly NOTIFY ownedOnlyChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit CardFilterModel(QObject *parent = nullptr);

    QString search() const { return m_search; }
    void setSearch(const QString &search);
    bool onSaleOnly() const { return m_onSaleOnly; }
    void setOnSaleOnly(bool onSaleOnly);
    bool ownedOnly() const { return m_ownedOnly; }
    void setOwnedOnly(bool ownedOnly);
    int count() const { return rowCount(); }

signals:
    void searchChanged();
    void onSaleOnlyChanged();
    void ownedOnlyChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_search;
    bool m_onSaleOnly = false;
    bool m_ownedOnly = false;
};
