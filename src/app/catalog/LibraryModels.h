#pragma once

#include "CardFilterModel.h"
#include "CatalogModels.h"
#include "FirstRowsModel.h"

#include <QPointer>

// The owned wallpapers as cards in catalog order (the library's grid), and the newest of them
// (the tray panel's tiles).
class LibraryModels : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CatalogModels *catalog READ catalog WRITE setCatalog NOTIFY catalogChanged)
    Q_PROPERTY(CardFilterModel *owned READ owned CONSTANT)
    Q_PROPERTY(FirstRowsModel *recent READ recent CONSTANT)

public:
    static constexpr int recentLimit = 12;

    explicit LibraryModels(QObject *parent = nullptr);

    CatalogModels *catalog() const { return m_catalog; }
    void setCatalog(CatalogModels *catalog);
    CardFilterModel *owned() { return &m_owned; }
    FirstRowsModel *recent() { return &m_recent; }

signals:
    void catalogChanged();

private:
    QPointer<CatalogModels> m_catalog;
    CardFilterModel m_owned;
    FirstRowsModel m_recent;
};
