/*
 * Fills the app's CatalogModels from a state map given by QML and counts the reload and load
 * requests the models emit. QML tests can therefore both set up a catalog and check what screens
 * asked of the store. load decodes every part of the state before touching the models, then zeroes
 * both counters. rows reads any model back as one map per row, keyed by role name.
 */
#include "TestCatalog.h"

#include "AppSettings.h"

#include <QJsonValue>

TestCatalog::TestCatalog(CatalogModels &models)
    : m_models(models)
{
    // The lambda's context is this, so the connection ends when the TestCatalog is destroyed.
    connect(&models, &CatalogModels::reloadRequested, this, [this] {
        ++m_reloads;
        emit requestsChanged();
    });
    connect(&models, &CatalogModels::loadRequested, this, [this] {
        ++m_loads;
        emit requestsChanged();
    });
}

void TestCatalog::load(const QVariantMap &state)
{
    // A missing or undecodable settings entry takes AppSettings::fallback() instead of failing the
    // load.
    const AppSettings settings =
        AppSettings::fromJson(QJsonValue::fromVariant(state.value(QStringLiteral("settings")))).value_or(AppSettings::fallback());
    QList<Wallpaper> wallpapers;
    // .value() on a row that does not decode throws, so a malformed fixture row fails the test
    // instead of being skipped.
    for (const QVariant &row : state.value(QStringLiteral("wallpapers")).toList())
        wallpapers << Wallpaper::fromJson(QJsonValue::fromVariant(row)).value();
    QList<Pack> packs;
    for (const QVariant &row : state.value(QStringLiteral("packs")).toList())
        packs << Pack::fromJson(QJsonValue::fromVariant(row)).value();
    QHash<QString, QStringList> members;
    // Each key is a pack id mapped to its member list; a missing packMembers key gives an empty
    // map.
    const QVariantMap memberMap = state.value(QStringLiteral("packMembers")).toMap();
    for (auto it = memberMap.cbegin(); it != memberMap.cend(); ++it)
        members.insert(it.key(), it.value().toStringList());

    m_models.wallpapers()->setDefaultPriceCents(settings.defaultWallpaperPriceCents);
    m_models.packs()->setDefaultPriceCents(settings.defaultPackPriceCents);
    m_models.wallpapers()->setWallpapers(wallpapers);
    m_models.packs()->setPacks(packs);
    m_models.packs()->setMembers(members);
    // Missing keys read as false and an empty string: not loading, no error.
    m_models.setLoading(state.value(QStringLiteral("isLoading")).toBool());
    m_models.setLoadError(state.value(QStringLiteral("loadError")).toString());
    // Zeroed only after the models are filled, so any request emitted while filling is not
    // counted.
    m_reloads = m_loads = 0;
    emit requestsChanged();
}

QVariantList TestCatalog::rows(QAbstractItemModel *model) const
{
    QVariantList rows;
    const auto roles = model->roleNames();
    // Reads only top-level rows and column 0 of each.
    for (int row = 0; row < model->rowCount(); ++row) {
        QVariantMap values;
        for (auto role = roles.cbegin(); role != roles.cend(); ++role)
            values.insert(QString::fromLatin1(role.value()), model->index(row, 0).data(role.key()));
        rows << values;
    }
    return rows;
}
