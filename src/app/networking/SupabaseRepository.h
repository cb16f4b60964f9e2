#pragma once

#include "AppSettings.h"
#include "PackWallpaper.h"
#include "Pack.h"
#include "Subscription.h"
#include "Wallpaper.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

class PostgrestClient;

// The catalog and the signed-in user's entitlements, read from the data API. Malformed rows are
// skipped and logged; client failures reach the caller unchanged.
class SupabaseRepository : public QObject
{
    Q_OBJECT
public:
    explicit SupabaseRepository(PostgrestClient &client, QObject *parent = nullptr);

    // The settings row, or AppSettings::fallback() when there is none.
    QCoro::Task<AppSettings> appSettings();
    // Newest first.
    QCoro::Task<QList<Wallpaper>> publishedWallpapers();
    QCoro::Task<QList<Pack>> publishedPacks();
    // In the backend's order.
    QCoro::Task<QList<PackWallpaper>> packWallpapers();
    // The wallpaper ids of the user's entitlement rows, duplicates kept.
    QCoro::Task<QStringList> entitlements();
    QCoro::Task<std::optional<Subscription>> activeSubscription();

private:
    PostgrestClient &m_client;
};
