#pragma once

#include "CatalogModels.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

// Fills the app's real catalog models from rows in their JSON form, as the store publishes
// them, and counts what the screens ask of the store.
class TestCatalog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int reloads MEMBER m_reloads NOTIFY requestsChanged)
    Q_PROPERTY(int loads MEMBER m_loads NOTIFY requestsChanged)

public:
    explicit TestCatalog(CatalogModels &models);

    // Replaces everything: {settings, wallpapers, packs, packMembers, isLoading, loadError}; a key
    // left out is empty.
    Q_INVOKABLE void load(const QVariantMap &state);
    // Each row of a model as a map of its roles by name.
    Q_INVOKABLE QVariantList rows(QAbstractItemModel *model) const;

signals:
    void requestsChanged();

private:
    CatalogModels &m_models;
    int m_reloads = 0;
    int m_loads = 0;
};
