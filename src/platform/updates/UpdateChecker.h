#pragma once

#include "HttpExchange.h"
#include "ReleaseVersion.h"
#include "UpdateCheckOutcome.h"
#include "UpdateSettings.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>

class Clock;
class QNetworkAccessManager;

// Checks the signed update feed: on request, and in the background on a schedule while
// automatic checking is on. Nothing runs until start().
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    // The longest feed kept: a version, notes and a signature fit in a few KiB.
    static constexpr qint64 maxFeedBytes = 1 << 20;

    struct Config
    {
        QUrl feedURL;
        // The build's base64 Ed25519 public key, as the build configured it (none: not set).
        std::optional<QString> signingKey;
        ReleaseVersion installed;
        std::chrono::milliseconds interval = std::chrono::hours(24);
        // The first background check waits this long after start(), out of the launch's way.
        std::chrono::milliseconds launchDelay = std::chrono::minutes(1);
        HttpTimeouts timeouts{std::chrono::seconds(15), std::chrono::seconds(60)};
    };

    // The feed's place under the web site.
    static QUrl feedURL(const QUrl &site);

    UpdateChecker(QNetworkAccessManager &network, Clock &clock, std::unique_ptr<QSettings> settings, Config config,
                  QObject *parent = nullptr);

    const std::optional<QString> &signingKey() const { return m_config.signingKey; }
    const ReleaseVersion &installed() const { return m_config.installed; }

    // Lets checks run and begins the background schedule when automatic.
    void start();
    // False before start() and while a check runs.
    bool canCheck() const { return m_started && !m_checking; }
    bool automaticallyChecks() const { return m_settings.automaticallyChecks(); }
    void setAutomaticallyChecks(bool on);
    // When a check last got a trustworthy answer; invalid before the first.
    QDateTime lastCheckDate() const { return m_settings.lastCheckDate(); }

    // Fetches the feed, verifies its signature and compares its release with the installed one.
    QCoro::Task<UpdateCheckOutcome> check();

signals:
    void canCheckChanged();
    void automaticallyChecksChanged();
    void lastCheckDateChanged();
    // A scheduled check found a newer release.
    void backgroundUpdateFound(const UpdateAvailable &update);

private:
    QCoro::Task<UpdateCheckOutcome> fetch();
    UpdateCheckOutcome judge(const QByteArray &body) const;
    QCoro::Task<> runSchedule(quint64 generation);
    void setChecking(bool checking);

    QNetworkAccessManager &m_network;
    Clock &m_clock;
    UpdateSettings m_settings;
    Config m_config;
    std::optional<QByteArray> m_publicKey;
    bool m_started = false;
    bool m_checking = false;
    // Bumped whenever automatic checking turns off or on: an older schedule ends when it wakes.
    quint64 m_scheduleGeneration = 0;
};
