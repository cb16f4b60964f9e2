/*
 * Runs UpdateChecker against a local store whose release feed each test sets through StoreUpdates.
 * A FakeClock stands in for time, so schedule tests can advance hours at once. Each slot builds
 * its own StoreUpdates, which gives every test its own store, settings file and checker. A check
 * yields UpToDate, UpdateAvailable or UpdateRefused, and before start() it can only refuse. Only
 * an answered check writes the last-check date, which UpdateSettings can read back from the same
 * file. Background tests count the store's feed requests and wait with QTRY_* macros, because
 * requests complete on the event loop.
 */
#include "AwaitTask.h"
#include "ReleaseFeed.h"
#include "StoreUpdates.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

// The checker against the local store's signed feed: its answers, its refusals, its state while
// a check runs, what it remembers, and its background schedule.
class UpdateCheckerTest : public QObject
{
    Q_OBJECT

private slots:
    void theBuildTrustsTheStoresTestKey();
    void answersByTheOfferedRelease_data();
    void answersByTheOfferedRelease();
    void refusesWhatCannotBeTrusted_data();
    void refusesWhatCannotBeTrusted();
    void cannotCheckBeforeStartOrWhileChecking();
    void remembersSettingsAndOnlyAnsweredChecks();
    void checksInTheBackgroundOnSchedule();
    void turningAutomaticOffStopsTheSchedule();
    void aRecentCheckPostponesTheNextOne();

private:
    static const ReleaseVersion installed;
};

// Every comparison row below is judged against this installed release: version 0.4.1, build 12.
const ReleaseVersion UpdateCheckerTest::installed{QStringLiteral("0.4.1"), 12};

void UpdateCheckerTest::theBuildTrustsTheStoresTestKey()
{
    // Checks that the key baked into this build equals the one ReleaseFeed reports for tests; the
    // rows that expect an answer rather than a refusal rely on this.
    QCOMPARE(ReleaseFeed::testPublicKey(), QStringLiteral(ZN_UPDATE_PUBLIC_KEY));
}

void UpdateCheckerTest::answersByTheOfferedRelease_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("newer");
    QTest::newRow("same release") << "0.4.1" << 12 << false;
    // The version decides first, so a lower version loses even with a much higher build.
    QTest::newRow("older version, higher build") << "0.4.0" << 40 << false;
    QTest::newRow("older build") << "0.4.1" << 11 << false;
    QTest::newRow("newer build") << "0.4.1" << 13 << true;
    // "0.5" is above "0.4.1", so build 1 does not matter here.
    QTest::newRow("newer version") << "0.5" << 1 << true;
}

void UpdateCheckerTest::answersByTheOfferedRelease()
{
    QFETCH(QString, version);
    QFETCH(int, build);
    QFETCH(bool, newer);
    StoreUpdates updates(installed);
    // The notes contain non-ASCII punctuation, so the text must survive the signed feed unchanged.
    const QString notes = QStringLiteral("Smoother transitions.\n• “Surprise Me” skips recent picks.");
    updates.offer({{"version", version}, {"build", build}, {"notes", notes}});
    updates.checker->start();

    const UpdateCheckOutcome outcome = await(updates.checker->check());
    if (!newer) {
        QVERIFY(std::holds_alternative<UpToDate>(outcome));
        // UpToDate carries the installed release, shown as "version (build)".
        QCOMPARE(std::get<UpToDate>(outcome).installed.displayText(), QStringLiteral("0.4.1 (12)"));
        return;
    }
    QVERIFY(std::holds_alternative<UpdateAvailable>(outcome));
    const UpdateFeed &feed = std::get<UpdateAvailable>(outcome).feed;
    QCOMPARE(feed.release.version, version);
    QCOMPARE(feed.release.build, build);
    QCOMPARE(feed.notes, notes);
    // The download address is expected at the store's own URL, built from the offered version.
    QCOMPARE(feed.url.toString(), updates.store.url(QStringLiteral("/downloads/zarnova_%1_amd64.deb").arg(version)));
}

void UpdateCheckerTest::refusesWhatCannotBeTrusted_data()
{
    QTest::addColumn<QJsonObject>("release");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("message");

    const QJsonObject newer{{"version", "0.5.0"}, {"build", 1}};
    QJsonObject tampered = newer;
    tampered.insert("tampered", true);
    const QString testKey = QStringLiteral(ZN_UPDATE_PUBLIC_KEY);
    // Thirty-two equal bytes form a key of the right length that did not sign the feed, so
    // decoding succeeds but verification fails with badSignature.
    const QString otherKey = QString::fromLatin1(QByteArray(32, '\x07').toBase64());
    // Reasons travel through the table as int and are compared as int in the test slot.
    const auto reason = [](UpdateRefused::Reason r) { return int(r); };

    QTest::newRow("tampered after signing") << tampered << QJsonObject() << testKey << reason(UpdateRefused::Reason::badSignature)
        << "The update feed’s signature does not verify, so the update it offers was refused.";
    QTest::newRow("signed by another key") << newer << QJsonObject() << otherKey << reason(UpdateRefused::Reason::badSignature)
        << "The update feed’s signature does not verify, so the update it offers was refused.";
    QTest::newRow("key is no Ed25519 key") << newer << QJsonObject() << "bm90IGEga2V5" << reason(UpdateRefused::Reason::notConfigured)
        << "This build’s update signing key is not a valid Ed25519 public key, so no update can be trusted.";
    QTest::newRow("server error") << newer << QJsonObject{{"prefix", "/updates/"}, {"status", 503}} << testKey
        << reason(UpdateRefused::Reason::network) << "The update feed could not be fetched (HTTP status 503).";
    // Qt resends a GET once on a dropped connection, so the fault drops more than one.
    QTest::newRow("connection dropped") << newer << QJsonObject{{"prefix", "/updates/"}, {"kind", "drop"}, {"count", 3}} << testKey
        << reason(UpdateRefused::Reason::network) << "";
    // The status is 200 but the body is not JSON, so the refusal comes from parsing, with badFeed.
    QTest::newRow("not a feed") << newer << QJsonObject{{"prefix", "/updates/"}, {"status", 200}, {"body", "<html>maintenance</html>"}}
        << testKey << reason(UpdateRefused::Reason::badFeed) << "The update feed is not a JSON object.";
}

void UpdateCheckerTest::refusesWhatCannotBeTrusted()
{
    QFETCH(QJsonObject, release);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, key);
    QFETCH(int, reason);
    QFETCH(QString, message);
    StoreUpdates updates(installed, key);
    updates.offer(release);
    // An empty fault object means the row injects no fault.
    if (!fault.isEmpty())
        updates.injectFault(fault);
    updates.checker->start();

    const UpdateCheckOutcome outcome = await(updates.checker->check());
    QVERIFY(std::holds_alternative<UpdateRefused>(outcome));
    const UpdateRefused &refused = std::get<UpdateRefused>(outcome);
    QCOMPARE(int(refused.reason), reason);
    if (message.isEmpty())
        QVERIFY2(refused.message.startsWith(QStringLiteral("The update feed could not be reached: ")), qPrintable(refused.message));
    else
        QCOMPARE(refused.message, message);
    // A refused check records no date and leaves the checker free to check again.
    QVERIFY(!updates.checker->lastCheckDate().isValid());
    QVERIFY(updates.checker->canCheck());
}

void UpdateCheckerTest::cannotCheckBeforeStartOrWhileChecking()
{
    StoreUpdates updates(installed);
    // Automatic checks are turned off so that no background check adds to the request counts.
    updates.checker->setAutomaticallyChecks(false);
    // Before start(), a check is refused as notConfigured and sends no request.
    const UpdateCheckOutcome early = await(updates.checker->check());
    QCOMPARE(int(std::get<UpdateRefused>(early).reason), int(UpdateRefused::Reason::notConfigured));
    QCOMPARE(updates.feedRequests(), 0);

    QSignalSpy changes(updates.checker.get(), &UpdateChecker::canCheckChanged);
    updates.checker->start();
    QVERIFY(updates.checker->canCheck());
    // The feed is delayed by 300 ms, so the first check is still running when the second one is
    // asked for.
    updates.injectFault({{"prefix", "/updates/"}, {"kind", "delay"}, {"delay_ms", 300}});
    auto first = updates.checker->check();
    // canCheck turns false as soon as check() returns its task, before the request completes.
    QVERIFY(!updates.checker->canCheck());
    const UpdateCheckOutcome second = await(updates.checker->check());
    QCOMPARE(int(std::get<UpdateRefused>(second).reason), int(UpdateRefused::Reason::busy));
    QVERIFY(std::holds_alternative<UpToDate>(await(std::move(first))));
    QVERIFY(updates.checker->canCheck());
    // Only one request reached the feed, because the busy refusal sent none.
    QCOMPARE(updates.feedRequests(), 1);
    // start, the check's start and its end.
    QCOMPARE(changes.count(), 3);
}

void UpdateCheckerTest::remembersSettingsAndOnlyAnsweredChecks()
{
    StoreUpdates updates(installed);
    // A new settings file starts with automatic checks on.
    QVERIFY(updates.checker->automaticallyChecks());
    updates.checker->setAutomaticallyChecks(false);
    updates.checker->start();
    // The first check meets a server error, so it must not write a date.
    updates.injectFault({{"prefix", "/updates/"}, {"status", 500}});
    await(updates.checker->check());
    QVERIFY(!updates.checker->lastCheckDate().isValid());

    QSignalSpy dates(updates.checker.get(), &UpdateChecker::lastCheckDateChanged);
    // The clock moves forward so the date written by the answered check can be told apart from the
    // start time.
    updates.clock.advance(5min);
    await(updates.checker->check());
    QCOMPARE(dates.count(), 1);
    QCOMPARE(updates.checker->lastCheckDate(), updates.clock.now());

    // A later run of the app reads both back.
    UpdateSettings again(updates.settings());
    QVERIFY(!again.automaticallyChecks());
    QCOMPARE(again.lastCheckDate(), updates.clock.now());
}

void UpdateCheckerTest::checksInTheBackgroundOnSchedule()
{
    StoreUpdates updates(installed);
    QSignalSpy found(updates.checker.get(), &UpdateChecker::backgroundUpdateFound);
    updates.checker->start();
    // The first background check is due 60 s after start: nothing at 59 s, and one request after
    // the next second.
    updates.clock.advance(59s);
    QCOMPARE(updates.feedRequests(), 0);
    updates.clock.advance(1s);
    QTRY_COMPARE(updates.feedRequests(), 1);
    // Once the check is done, exactly one sleep is pending: the wait for the next scheduled check.
    QTRY_COMPARE(updates.clock.pendingSleeps(), 1);
    QCOMPARE(found.count(), 0);

    updates.offer({{"version", "0.5.0"}, {"build", 3}});
    // The interval is 24 h, so at 23 h 59 min no new request has been made.
    updates.clock.advance(23h + 59min);
    QCOMPARE(updates.feedRequests(), 1);
    updates.clock.advance(1min);
    QTRY_COMPARE(found.count(), 1);
    QTRY_COMPARE(updates.clock.pendingSleeps(), 1);
    // The signal's argument carries the UpdateAvailable for the newer release.
    QCOMPARE(found.first().first().value<UpdateAvailable>().feed.release.displayText(), QStringLiteral("0.5.0 (3)"));

    // A refused check tries again an interval later, not at once.
    updates.injectFault({{"prefix", "/updates/"}, {"status", 503}});
    updates.clock.advance(24h);
    // The third request comes a full interval after the second and meets the 503.
    QTRY_COMPARE(updates.feedRequests(), 3);
    QTRY_COMPARE(updates.clock.pendingSleeps(), 1);
    // After a refusal the next try is not early: one hour brings no request, and 23 more bring the
    // fourth.
    updates.clock.advance(1h);
    QCOMPARE(updates.feedRequests(), 3);
    updates.clock.advance(23h);
    QTRY_COMPARE(updates.feedRequests(), 4);
}

void UpdateCheckerTest::turningAutomaticOffStopsTheSchedule()
{
    StoreUpdates updates(installed);
    updates.checker->start();
    updates.checker->setAutomaticallyChecks(false);
    updates.clock.advance(72h);
    // The wait lets any queued work run, so a count of zero shows the schedule really stopped.
    QTest::qWait(50);
    QCOMPARE(updates.feedRequests(), 0);

    // Back on: one schedule, not two.
    updates.checker->setAutomaticallyChecks(true);
    updates.checker->setAutomaticallyChecks(false);
    updates.checker->setAutomaticallyChecks(true);
    updates.clock.advance(1min);
    // The first check comes 60 s after checks are turned back on; a later wait still shows one
    // request, so the toggling left a single schedule.
    QTRY_COMPARE(updates.feedRequests(), 1);
    QTest::qWait(50);
    QCOMPARE(updates.feedRequests(), 1);
}

void UpdateCheckerTest::aRecentCheckPostponesTheNextOne()
{
    StoreUpdates updates(installed);
    // The last check is written as one hour ago before start() reads the settings.
    UpdateSettings(updates.settings()).setLastCheckDate(updates.clock.now().addSecs(-3600));
    updates.checker->start();
    // The next check is due 24 h after the last one, which is 23 h from now: nothing at 22 h, and
    // one request an hour later.
    updates.clock.advance(22h);
    QTest::qWait(50);
    QCOMPARE(updates.feedRequests(), 0);
    updates.clock.advance(1h);
    QTRY_COMPARE(updates.feedRequests(), 1);
}

QTEST_GUILESS_MAIN(UpdateCheckerTest)
#include "UpdateCheckerTest.moc"
