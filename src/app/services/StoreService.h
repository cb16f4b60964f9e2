#pragma once

#include "AppSettings.h"
#include "Pack.h"
#include "Wallpaper.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <optional>

class Clock;
struct PackWallpaper;
class PreviewURLProvider;
class SupabaseRepository;

// The store's catalog in memory for every screen: settings, published wallpapers and packs,
// pack membership and the members-only wallpapers. A reload publishes each part as it
// arrives, then signs every catalog preview ahead of time.
class StoreService : public QObject
{
    Q_OBJECT
    // QML sees the records in their JSON form.
    Q_PROPERTY(QVariantMap settings READ settingsForQml NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList wallpapers READ wallpapersForQml NOTIFY wallpapersChanged)
    Q_PROPERTY(QVariantList packs READ packsForQml NOTIFY packsChanged)
    Q_PROPERTY(QVariantMap packMembers READ packMembersForQml NOTIFY packMembersChanged)
    Q_PROPERTY(QStringList subscriberOnlyWallpaperIDs READ subscriberOnlyForQml NOTIFY subscriberOnlyWallpaperIDsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Empty when there is none.
    Q_PROPERTY(QString loadError READ loadErrorForQml NOTIFY loadErrorChanged)

public:
    StoreService(SupabaseRepository &repo, PreviewURLProvider &previews, Clock &clock, QObject *parent = nullptr);

    AppSettings settings() const { return m_settings; }
    QList<Wallpaper> wallpapers() const { return m_wallpapers; }
    QList<Pack> packs() const { return m_packs; }
    // Pack id → its wallpaper ids in pack order.
    QHash<QString, QStringList> packMembers() const { return m_packMembers; }
    QSet<QString> subscriberOnlyWallpaperIDs() const { return m_subscriberOnly; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> loadError() const { return m_loadError; }

    // Never fails: a failure ends in loadError.
    QCoro::Task<> reload();
    // Reloads only while nothing is loading and no wallpaper has been published.
    QCoro::Task<> loadIfNeeded();
    // Against the month of this moment in UTC, not the one of the last reload.
    bool isSubscriberOnly(const Pack &pack) const;
    Q_INVOKABLE bool isSubscriberOnly(const QString &packId) const;
    // The alert showing loadError was dismissed.
    Q_INVOKABLE void clearLoadError();

    // For views, which cannot await: "Try Again", and the main window being shown.
    Q_INVOKABLE void requestReload();
    Q_INVOKABLE void requestLoadIfNeeded();

signals:
    void settingsChanged();
    void wallpapersChanged();
    void packsChanged();
    void packMembersChanged();
    void subscriberOnlyWallpaperIDsChanged();
    void isLoadingChanged();
    void loadErrorChanged();

private:
    void setLoading(bool loading);
    void setLoadError(std::optional<QString> error);
    void publishMembers(const QList<PackWallpaper> &rows);
    void publishSubscriberOnly();

    QVariantMap settingsForQml() const;
    QVariantList wallpapersForQml() const;
    QVariantList packsForQml() const;
    QVariantMap packMembersForQml() const;
    QStringList subscriberOnlyForQml() const;
    QString loadErrorForQml() const { return m_loadError.value_or(QString()); }

    SupabaseRepository &m_repo;
    PreviewURLProvider &m_previews;
    Clock &m_clock;

    AppSettings m_settings = AppSettings::fallback();
    QList<Wallpaper> m_wallpapers;
    QList<Pack> m_packs;
    QHash<QString, QStringList> m_packMembers;
    QSet<QString> m_subscriberOnly;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
};
