#pragma once

#include "CatalogModels.h"
#include "BrowseFilter.h"
#include "CardFilterModel.h"

#include <QPointer>

// One browse grid: all wallpapers, packs or the deals, searched by title, with what the grid
// shows and the panel it shows when it has nothing to list.
class BrowseModel : public CardFilterModel
{
    Q_OBJECT
    Q_PROPERTY(CatalogModels *catalog READ catalog WRITE setCatalog NOTIFY catalogChanged)
    // "allWallpapers", "packs" or "deals".
    Q_PROPERTY(QString filter READ filterName WRITE setFilterName NOTIFY filterChanged)
    Q_PROPERTY(QString title READ title NOTIFY filterChanged)
    Q_PROPERTY(QString searchPrompt READ searchPrompt NOTIFY filterChanged)
    // "skeleton", "loadError", "grid" or "empty".
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY contentChanged)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyStateChanged)
    // Empty: the panel has no button.
    Q_PROPERTY(QString emptyActionTitle READ emptyActionTitle NOTIFY emptyStateChanged)

public:
    explicit BrowseModel(QObject *parent = nullptr);

    CatalogModels *catalog() const { return m_catalog; }
    void setCatalog(CatalogModels *catalog);
    QString filterName() const;
    void setFilterName(const QString &name);
    BrowseFilter filter() const { return m_filter; }

    QString title() const { return BrowseGrid::title(m_filter); }
    QString searchPrompt() const { return BrowseGrid::searchPrompt(m_filter); }
    QString content() const;
    QString loadError() const;
    QString emptySymbol() const { return emptyState().symbol; }
    QString emptyTitle() const { return emptyState().title; }
    QString emptyMessage() const { return emptyState().message; }
    QString emptyActionTitle() const { return emptyState().actionTitle.value_or(QString()); }

signals:
    void catalogChanged();
    void filterChanged();
    void contentChanged();
    void emptyStateChanged();

private:
    EmptyState emptyState() const { return BrowseGrid::emptyState(m_filter, search()); }
    void follow();

    QPointer<CatalogModels> m_catalog;
    QMetaObject::Connection m_statusConnection;
    BrowseFilter m_filter = BrowseFilter::allWallpapers;
};
