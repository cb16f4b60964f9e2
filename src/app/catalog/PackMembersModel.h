#pragma once

#include "CatalogModels.h"

#include <QPointer>
#include <QSortFilterProxyModel>

// A pack's wallpapers as cards, in pack order; members missing from the catalog are left out.
class PackMembersModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(CatalogModels *catalog READ catalog WRITE setCatalog NOTIFY catalogChanged)
    Q_PROPERTY(QString packId READ packId WRITE setPackId NOTIFY packIdChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit PackMembersModel(QObject *parent = nullptr);

    CatalogModels *catalog() const { return m_catalog; }
    void setCatalog(CatalogModels *catalog);
    QString packId() const { return m_packId; }
    void setPackId(const QString &packId);
    int count() const { return rowCount(); }

signals:
    void catalogChanged();
    void packIdChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void readMembers();

    QPointer<CatalogModels> m_catalog;
    QMetaObject::Connection m_membersConnection;
    QString m_packId;
    // Wallpaper id → its place in the pack.
    QHash<QString, qsizetype> m_position;
};
