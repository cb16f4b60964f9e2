#pragma once

#include "CatalogModels.h"
#include "CardFilterModel.h"
#include "FirstRowsModel.h"

#include <QPointer>

// The blocks of the Discover page over the catalog's lists: the featured wallpaper (the first
// deal, else the newest wallpaper), new arrivals, deals and packs.
class DiscoverSections : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CatalogModels *catalog READ catalog WRITE setCatalog NOTIFY catalogChanged)
    // "loadError", "skeleton" or "page".
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY contentChanged)
    Q_PROPERTY(FirstRowsModel *featured READ featured CONSTANT)
    Q_PROPERTY(FirstRowsModel *newArrivals READ newArrivals CONSTANT)
    Q_PROPERTY(CardFilterModel *deals READ deals CONSTANT)
    Q_PROPERTY(FirstRowsModel *packs READ packs CONSTANT)

public:
    explicit DiscoverSections(QObject *parent = nullptr);

    CatalogModels *catalog() const { return m_catalog; }
    void setCatalog(CatalogModels *catalog);
    QString content() const;
    QString loadError() const;
    FirstRowsModel *featured() { return &m_featured; }
    FirstRowsModel *newArrivals() { return &m_newArrivals; }
    CardFilterModel *deals() { return &m_deals; }
    FirstRowsModel *packs() { return &m_packs; }

signals:
    void catalogChanged();
    void contentChanged();

private:
    void chooseFeatured();

    QPointer<CatalogModels> m_catalog;
    QMetaObject::Connection m_statusConnection;
    FirstRowsModel m_featured;
    FirstRowsModel m_newArrivals;
    CardFilterModel m_deals;
    FirstRowsModel m_packs;
};
