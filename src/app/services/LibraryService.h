#pragma once

#include "Subscription.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <optional>

class Clock;
class EntitlementQueries;
class NotificationCenter;
class Notifier;
class RequestAuthorizer;

// What the signed-in user may use: the wallpaper ids the backend lists as theirs and their
// membership. Refreshed every ten minutes, on "zn.shouldResyncLibrary" and whenever asked;
// nothing is kept on disk. New wallpapers in a library that already had some are announced
// with a desktop notification.
class LibraryService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList ownedWallpaperIDs READ ownedWallpaperIDList NOTIFY ownedWallpaperIDsChanged)
    // The membership record as the screens read it; null when there is none.
    Q_PROPERTY(QVariant subscription READ subscriptionRecord NOTIFY subscriptionChanged)
    Q_PROPERTY(bool hasSubscription READ hasSubscription NOTIFY subscriptionChanged)
    Q_PROPERTY(bool isSubscriber READ isSubscriber NOTIFY subscriptionChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(QString syncError READ syncErrorText NOTIFY syncErrorChanged)
    Q_PROPERTY(bool needsReauth READ needsReauth NOTIFY needsReauthChanged)
    Q_PROPERTY(QDateTime lastSyncedAt READ lastSyncedAt NOTIFY lastSyncedChanged)

public:
    static constexpr std::chrono::seconds syncInterval{600};
    static inline const QString sessionExpired =
        QStringLiteral("Your session expired — sign in again to refresh your library.");
    static inline const QString refreshFailed =
        QStringLiteral("Couldn't refresh your library — showing the last known state.");

    // Starts the periodic sync and listens for resync requests; syncs nothing yet.
    LibraryService(EntitlementQueries &repo, const RequestAuthorizer &auth, NotificationCenter &notifications,
                   Notifier &notifier, Clock &clock, QObject *parent = nullptr);
    ~LibraryService() override;

    QSet<QString> ownedWallpaperIDs() const { return m_ownedWallpaperIDs; }
    QStringList ownedWallpaperIDList() const;
    Q_INVOKABLE bool owns(const QString &wallpaperId) const { return m_ownedWallpaperIDs.contains(wallpaperId); }
    std::optional<Subscription> subscription() const { return m_subscription; }
    QVariant subscriptionRecord() const;
    bool hasSubscription() const { return m_subscription.has_value(); }
    bool isSubscriber() const { return m_subscription && m_subscription->isActive(); }
    bool isSyncing() const { return m_runningSyncs > 0; }
    std::optional<QString> syncError() const { return m_syncError; }
    QString syncErrorText() const { return m_syncError.value_or(QString()); }
    bool needsReauth() const { return m_needsReauth; }
    // Invalid until the first successful sync.
    QDateTime lastSyncedAt() const { return m_lastSynced; }

    // Never throws; the results land in the properties.
    QCoro::Task<> sync();
    // The same, not awaited, as timers and screens start it (QML cannot hold a coroutine's task).
    Q_INVOKABLE void startSync();

signals:
    void ownedWallpaperIDsChanged();
    void subscriptionChanged();
    void isSyncingChanged();
    void syncErrorChanged();
    void needsReauthChanged();
    void lastSyncedChanged();

private:
    QCoro::Task<> startTimer();
    void notifyNewItems(int added, bool firstSync);
    void fail(const QString &description);
    void setOwned(QSet<QString> ids);
    void setSubscription(std::optional<Subscription> subscription);
    void setSyncError(std::optional<QString> error);
    void setNeedsReauth(bool needsReauth);
    class Syncing;

    EntitlementQueries &m_repo;
    const RequestAuthorizer &m_auth;
    Notifier &m_notifier;
    Clock &m_clock;
    QSet<QString> m_ownedWallpaperIDs;
    std::optional<Subscription> m_subscription;
    QDateTime m_lastSynced;
    std::optional<QString> m_syncError;
    bool m_needsReauth = false;
    int m_runningSyncs = 0;
};
