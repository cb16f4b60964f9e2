/*
 * Runs update checks against a signed feed. check() stops overlapping checks and records the time
 * of each trustworthy answer. fetch() downloads the feed with the configured timeouts and size
 * cap, and judge() parses it, verifies its Ed25519 signature and compares its release with the
 * installed one. The background coroutine runSchedule sleeps on the injected Clock and calls
 * check() once the last answer is a full interval old. Each schedule is tied to a generation
 * number, so toggling automatic checking retires the running loop at its next wake.
 */
#include "UpdateChecker.h"

#include "Clock.h"
#include "FeedSignature.h"

#include "HttpExchange.h"
#include "TransportError.h"

#include <QPointer>

namespace {
// A feed is a few hundred bytes of JSON; anything far larger is not one.
constexpr qint64 maxFeedBytes = 1024 * 1024;
// A scheduled check that finds a user's check running tries again this much later.
constexpr std::chrono::minutes busyRetry(1);

UpdateRefused refused(UpdateRefused::Reason reason, QString message)
{
    return UpdateRefused{reason, std::move(message)};
}
}

QUrl UpdateChecker::feedURL(const QUrl &site)
{
    QUrl url = site;
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    // The site's own path is kept: a path of /app becomes /app/updates/linux.json, and an empty
    // path becomes /updates/linux.json.
    url.setPath(path + QStringLiteral("updates/linux.json"));
    return url;
}

UpdateChecker::UpdateChecker(QNetworkAccessManager &network, Clock &clock, std::unique_ptr<QSettings> settings,
                             Config config, QObject *parent)
    : QObject(parent),
      m_network(network),
      m_clock(clock),
      m_settings(std::move(settings)),
      m_config(std::move(config)),
      m_publicKey(m_config.signingKey ? FeedSignature::decodePublicKey(*m_config.signingKey) : std::nullopt)
{
}

void UpdateChecker::start()
{
    // A second start() would launch a second schedule loop, so it is ignored.
    if (m_started)
        return;
    m_started = true;
    emit canCheckChanged();
    if (automaticallyChecks())
        runSchedule(m_scheduleGeneration);
}

void UpdateChecker::setAutomaticallyChecks(bool on)
{
    if (on == automaticallyChecks())
        return;
    m_settings.setAutomaticallyChecks(on);
    // Bumping the generation ends any sleeping schedule when it wakes, whether this call turns
    // checking off or on; turning it on then starts a fresh loop that first waits launchDelay.
    ++m_scheduleGeneration;
    if (on && m_started)
        runSchedule(m_scheduleGeneration);
    emit automaticallyChecksChanged();
}

void UpdateChecker::setChecking(bool checking)
{
    m_checking = checking;
    emit canCheckChanged();
}

QCoro::Task<UpdateCheckOutcome> UpdateChecker::check()
{
    if (!m_started)
        co_return refused(UpdateRefused::Reason::notConfigured, QStringLiteral("Updating is not set up in this build."));
    if (m_checking)
        co_return refused(UpdateRefused::Reason::busy, QStringLiteral("An update check is already running."));
    setChecking(true);
    // The coroutine can resume after the checker is destroyed, so members are touched only while
    // this pointer is still set.
    QPointer<UpdateChecker> self(this);
    auto fetching = fetch();
    UpdateCheckOutcome outcome = co_await fetching;
    if (!self)
        co_return outcome;
    // A refusal leaves the last check date unchanged, so a failed check does not push back the
    // next scheduled one.
    if (!std::holds_alternative<UpdateRefused>(outcome)) {
        m_settings.setLastCheckDate(m_clock.now());
        emit lastCheckDateChanged();
    }
    setChecking(false);
    co_return outcome;
}

QCoro::Task<UpdateCheckOutcome> UpdateChecker::fetch()
{
    if (!m_publicKey)
        co_return refused(UpdateRefused::Reason::notConfigured,
                          QStringLiteral("This build’s update signing key is not a valid Ed25519 public key, so no update can be trusted."));
    QNetworkRequest request(m_config.feedURL);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QPointer<UpdateChecker> self(this);
    HttpAnswer answer;
    try {
        auto exchanging = exchange(m_network, request, "GET", {}, m_config.timeouts, maxFeedBytes);
        answer = co_await exchanging;
    } catch (const TransportError &error) {
        co_return refused(UpdateRefused::Reason::network,
                          QStringLiteral("The update feed could not be reached: %1").arg(error.description()));
    }
    if (!self)
        co_return refused(UpdateRefused::Reason::network, QStringLiteral("The update check was cancelled."));
    if (!answer.isSuccess())
        co_return refused(UpdateRefused::Reason::network,
                          QStringLiteral("The update feed could not be fetched (HTTP status %1).").arg(answer.status));
    // A body over the cap is reported as a malformed feed, not as a network failure.
    if (answer.body.size() > maxFeedBytes)
        co_return refused(UpdateRefused::Reason::badFeed, QStringLiteral("The update feed is far larger than a feed can be."));
    co_return judge(answer.body);
}

UpdateCheckOutcome UpdateChecker::judge(const QByteArray &body) const
{
    auto parsed = UpdateFeed::parse(body);
    if (auto *problem = std::get_if<QString>(&parsed))
        return refused(UpdateRefused::Reason::badFeed, *problem);
    UpdateFeed feed = std::get<UpdateFeed>(std::move(parsed));
    // Only fetch() calls judge, and only after confirming that m_publicKey is set, so this
    // dereference always has a key.
    if (!FeedSignature::verify(*m_publicKey, feed.signedBytes(), feed.signature))
        return refused(UpdateRefused::Reason::badSignature,
                       QStringLiteral("The update feed’s signature does not verify, so the update it offers was refused."));
    // Only a strictly newer release counts; a feed release that is equal or older, such as a
    // rollback, reports up to date.
    if (compareReleases(feed.release, m_config.installed) > 0)
        return UpdateAvailable{std::move(feed)};
    return UpToDate{m_config.installed};
}

QCoro::Task<> UpdateChecker::runSchedule(quint64 generation)
{
    QPointer<UpdateChecker> self(this);
    std::chrono::milliseconds wait = m_config.launchDelay;
    for (;;) {
        auto sleeping = m_clock.sleep(wait);
        co_await sleeping;
        if (!self || generation != m_scheduleGeneration || !automaticallyChecks())
            co_return;
        // Due a whole interval after the last answer; a clock moved back waits one interval at most.
        const QDateTime last = lastCheckDate();
        // Example with a 24-hour interval: a last answer at 08:00 with the time now 20:00 leaves
        // 12 hours until due; no valid last date gives 0, so the check runs at once.
        const qint64 untilDue = last.isValid() ? m_clock.now().msecsTo(last.addMSecs(m_config.interval.count())) : 0;
        if (untilDue > 0) {
            // If the clock moved back so that the last date lies in the future, untilDue can
            // exceed an interval, and this cap stops the wait at one interval.
            wait = std::min(std::chrono::milliseconds(untilDue), m_config.interval);
            continue;
        }
        // check() would refuse as busy while a user's check runs, so the loop waits busyRetry
        // instead of spending its turn on a refusal.
        if (m_checking) {
            wait = busyRetry;
            continue;
        }
        auto checking = check();
        const UpdateCheckOutcome outcome = co_await checking;
        // Whatever the outcome, the loop exits if the checker is gone or a newer schedule has
        // replaced this one, so an old loop neither emits nor keeps running.
        if (!self || generation != m_scheduleGeneration)
            co_return;
        if (const auto *update = std::get_if<UpdateAvailable>(&outcome))
            emit backgroundUpdateFound(*update);
        // After a refused check the last date is unchanged, so at the next wake nothing is left to
        // wait and the check runs again one interval later.
        wait = m_config.interval;
    }
}
