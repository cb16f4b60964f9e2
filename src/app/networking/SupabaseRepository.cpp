/*
 * Reads the catalog tables and the user's rows through PostgrestClient. Each method builds one
 * query, awaits the response body and decodes it with lossy(), which keeps the rows that decode
 * and logs how many did not. Exceptions from execute() pass through unchanged. Empty results
 * become the method's own default: the fallback settings, an empty list, or none when no
 * subscription is active.
 */
#include "SupabaseRepository.h"

#include "JsonRecord.h"
#include "Log.h"
#include "LossyDecode.h"
#include "PostgrestClient.h"

namespace {

// Never leaves this file: only its wallpaper id is handed on.
struct EntitlementRow {
    QString userId;
    QString wallpaperId;

    static std::optional<EntitlementRow> fromJson(const QJsonValue &json, QString *error = nullptr)
    {
        JsonRecordReader row(json);
        EntitlementRow entitlement{.userId = row.text("user_id"), .wallpaperId = row.text("wallpaper_id")};
        return row.result(std::move(entitlement), error);
    }
};

// Awaited calls are made in a statement of their own: GCC 12 destroys temporaries of a
// co_await expression twice.

// The good rows in the backend's order; a body that is not an array gives none, silently.
template <typename T>
QList<T> lossy(const QByteArray &data, const char *label)
{
    // Bad rows are counted, not thrown: 10 rows with 2 malformed ones return the 8 good rows and
    // log "skipped 2".
    LossyArray<T> decoded = decodeLossyArray<T>(data);
    if (decoded.failures > 0)
        qCCritical(Log::catalog, "%s: skipped %ld undecodable row(s)", label, long(decoded.failures));
    return std::move(decoded.elements);
}

// The statuses that count as an active subscription, passed to the "in" filter in
// activeSubscription().
const QStringList activeStatuses{QStringLiteral("active"), QStringLiteral("trialing"), QStringLiteral("past_due")};

}

SupabaseRepository::SupabaseRepository(PostgrestClient &client, QObject *parent)
    : QObject(parent), m_client(client)
{
}

QCoro::Task<AppSettings> SupabaseRepository::appSettings()
{
    PostgrestQuery query = m_client.from(QStringLiteral("app_settings"));
    // Only the first row is read; with no rows at all, appSettings() returns
    // AppSettings::fallback().
    query.select(QStringLiteral("*")).limit(1);
    QCoro::Task<QByteArray> call = m_client.execute(query);
    const QByteArray body = co_await std::move(call);
    const QList<AppSettings> rows = lossy<AppSettings>(body, "app_settings");
    co_return rows.isEmpty() ? AppSettings::fallback() : rows.first();
}

QCoro::Task<QList<Wallpaper>> SupabaseRepository::publishedWallpapers()
{
    PostgrestQuery query = m_client.from(QStringLiteral("wallpapers"));
    // Sorted by created_at descending with nulls last, so rows without a creation time come after
    // every dated row.
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("is_published"), true)
        .order(QStringLiteral("created_at"), SortDirection::descending, NullsPlacement::last);
    QCoro::Task<QByteArray> call = m_client.execute(query);
    const QByteArray body = co_await std::move(call);
    co_return lossy<Wallpaper>(body, "wallpapers");
}

QCoro::Task<QList<Pack>> SupabaseRepository::publishedPacks()
{
    PostgrestQuery query = m_client.from(QStringLiteral("packs"));
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("is_published"), true)
        .order(QStringLiteral("created_at"), SortDirection::descending, NullsPlacement::last);
    QCoro::Task<QByteArray> call = m_client.execute(query);
    const QByteArray body = co_await std::move(call);
    co_return lossy<Pack>(body, "packs");
}

QCoro::Task<QList<PackWallpaper>> SupabaseRepository::packWallpapers()
{
    PostgrestQuery query = m_client.from(QStringLiteral("pack_wallpapers"));
    // No filter and no order are sent, so the rows arrive in whatever order the backend gives
    // them.
    query.select(QStringLiteral("*"));
    QCoro::Task<QByteArray> call = m_client.execute(query);
    const QByteArray body = co_await std::move(call);
    co_return lossy<PackWallpaper>(body, "pack_wallpapers");
}

QCoro::Task<QStringList> SupabaseRepository::entitlements()
{
    PostgrestQuery query = m_client.from(QStringLiteral("user_wallpaper_entitlements"));
    // No user filter is sent; which rows come back is left to the backend.
    query.select(QStringLiteral("user_id,wallpaper_id"));
    QCoro::Task<QByteArray> call = m_client.execute(query);
    const QByteArray body = co_await std::move(call);
    QStringList ids;
    // The ids follow the row order, and a wallpaper listed twice appears twice.
    for (const EntitlementRow &row : lossy<EntitlementRow>(body, "entitlements"))
        ids.append(row.wallpaperId);
    co_return ids;
}

QCoro::Task<std::optional<Subscription>> SupabaseRepository::activeSubscription()
{
    PostgrestQuery query = m_client.from(QStringLiteral("subscriptions"));
    // Together the filter, the ordering and limit(1) ask for the newest row whose status counts as
    // active.
    query.select(QStringLiteral("status,plan"))
        .in(QStringLiteral("status"), activeStatuses)
        .order(QStringLiteral("created_at"), SortDirection::descending, NullsPlacement::last)
        .limit(1);
    QCoro::Task<QByteArray> call = m_client.execute(query);
    const QByteArray body = co_await std::move(call);
    const QList<Subscription> rows = lossy<Subscription>(body, "subscriptions");
    // The filter already keeps only active rows; this guards against a server that ignores it.
    if (rows.isEmpty() || !rows.first().isActive())
        co_return std::nullopt;
    co_return rows.first();
}
