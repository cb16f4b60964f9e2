/*
 * Drives UpdaterViewModel over a StoreUpdates fixture. The fixture supplies the update checker,
 * its settings, a fake clock, a local feed that can be offered a release or given a fault, and a
 * count of feed requests. Tests that read the log build the fixture, then a LogCapture, then the
 * view model, so lines the view model logs as it starts are captured. The exception is the test
 * about the user-check line, which captures only after construction. Outcomes that depend on
 * timing are awaited with QTRY_VERIFY. A 200 ms delay fault on the /updates/ paths holds a check
 * in flight long enough to see its intermediate state.
 */
#include "AwaitTask.h"
#include "LogCapture.h"
#include "StoreUpdates.h"
#include "UpdaterViewModel.h"

#include <QSignalSpy>

// The updater as the screens see it: the signing-key rule, its one log line, the can-check
// state, and the dialog of a user-started check against the local store's feed.
class UpdaterViewModelTest : public QObject
{
    Q_OBJECT

private slots:
    void placeholderKeysLeaveUpdatingOff_data();
    void placeholderKeysLeaveUpdatingOff();
    void unconfiguredStaysUnableToCheck();
    void canCheckFollowsTheCheckerFromItsStart();
    void userCheckLogsBeforeTheDialogShows();
    void userCheckShowsItsAnswer_data();
    void userCheckShowsItsAnswer();
    void downloadOpensThePackageInTheBrowser();
    void aDismissedCheckDoesNotPopUpLater();
    void backgroundUpdateShowsTheDialog();

private:
    // Installed release 1.0.0 build 5; the up-to-date row offers exactly this, so its message
    // reads "Zarnova 1.0.0 (5)".
    static const ReleaseVersion installed;
    // The exact error line an unconfigured updater logs, compared whole, so any change in its
    // wording or category fails these tests.
    static const QString disabledLine;
    static QStringList updateLines(const LogCapture &log);
};

const ReleaseVersion UpdaterViewModelTest::installed{QStringLiteral("1.0.0"), 5};
const QString UpdaterViewModelTest::disabledLine = QStringLiteral(
    "com.quenby.zarnova.updates [error] update checking is disabled: the build's update signing key "
    "(ZN_UPDATE_PUBLIC_KEY) is missing or a placeholder");

// Keeps only lines containing the updates category followed by a space, dropping lines from other
// categories.
QStringList UpdaterViewModelTest::updateLines(const LogCapture &log)
{
    return log.lines().filter(QStringLiteral("com.quenby.zarnova.updates "));
}

void UpdaterViewModelTest::placeholderKeysLeaveUpdatingOff_data()
{
    // An optional column, so "absent" (no key passed) and "empty" (an empty key) are distinct
    // rows.
    QTest::addColumn<std::optional<QString>>("key");
    QTest::addColumn<bool>("configured");
    QTest::newRow("absent") << std::optional<QString>() << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    QTest::newRow("the default placeholder") << std::optional<QString>(QStringLiteral("REPLACE_WITH_ED25519_PUBLIC_KEY")) << false;
    QTest::newRow("any REPLACE prefix") << std::optional<QString>(QStringLiteral("REPLACEME")) << false;
    // The build's compiled-in key; with it the updater counts as configured.
    QTest::newRow("the store's test key") << std::optional<QString>(QStringLiteral(ZN_UPDATE_PUBLIC_KEY)) << true;
    // The rule is the prefix, in its case: a real key may well start with other letters.
    QTest::newRow("lower-case replace") << std::optional<QString>(QStringLiteral("replace+key")) << true;
}

void UpdaterViewModelTest::placeholderKeysLeaveUpdatingOff()
{
    QFETCH(std::optional<QString>, key);
    QFETCH(bool, configured);
    StoreUpdates updates(installed, key);
    LogCapture log;
    // Built after the LogCapture, so a disabled line logged from here on is captured.
    UpdaterViewModel updater(*updates.checker);

    QCOMPARE(updater.isConfigured(), configured);
    QCOMPARE(updater.canCheckForUpdates(), configured);
    // Exactly one disabled line when unconfigured and none when configured; logging again on each
    // query would show up as extra lines.
    QCOMPARE(updateLines(log), configured ? QStringList() : QStringList{disabledLine});
    // Off and untouchable when unconfigured, whatever was stored.
    QCOMPARE(updater.automaticallyChecksForUpdates(), configured);
    updater.setAutomaticallyChecksForUpdates(false);
    // Worked: when configured, the setter reaches the checker, so it reads false; when
    // unconfigured, the setter is ignored and the checker keeps its own value, which reads true
    // here.
    QCOMPARE(updates.checker->automaticallyChecks(), !configured);
}

void UpdaterViewModelTest::unconfiguredStaysUnableToCheck()
{
    StoreUpdates updates(installed, QStringLiteral("REPLACE_WITH_ED25519_PUBLIC_KEY"));
    // A last-check date stored before the view model exists, to show below that an unconfigured
    // updater reports none.
    UpdateSettings(updates.settings()).setLastCheckDate(updates.clock.now());
    LogCapture log;
    UpdaterViewModel updater(*updates.checker);
    QSignalSpy canCheck(&updater, &UpdaterViewModel::canCheckForUpdatesChanged);

    QVERIFY(!updater.lastUpdateCheckDate().isValid());
    updater.checkForUpdates();
    // A user check still opens the dialog when unconfigured, and it ends in the refused kind.
    QTRY_VERIFY(!updater.promptIsChecking());
    QCOMPARE(updater.promptKind(), UpdatePrompt::Kind::refused);
    // Two days on the fake clock plus a short real wait give any scheduled check the chance to
    // fire; none may, no feed request is made and can-check never changes.
    updates.clock.advance(std::chrono::hours(48));
    QTest::qWait(50);
    QVERIFY(!updater.canCheckForUpdates());
    QCOMPARE(canCheck.count(), 0);
    QCOMPARE(updates.feedRequests(), 0);
    // The user request is logged even though the check is refused, after the disabled line from
    // startup.
    QCOMPARE(updateLines(log), (QStringList{disabledLine, "com.quenby.zarnova.updates [info] user requested update check"}));
}

void UpdaterViewModelTest::canCheckFollowsTheCheckerFromItsStart()
{
    StoreUpdates updates(installed);
    // Before a view model exists the checker reports it cannot check; constructing the view model
    // is what makes checking possible here.
    QVERIFY(!updates.checker->canCheck());
    UpdaterViewModel updater(*updates.checker);
    QVERIFY(updater.canCheckForUpdates());

    QList<bool> seen;
    // Records the value at every change signal, so the expected list proves exactly one drop and
    // one recovery, in that order.
    connect(&updater, &UpdaterViewModel::canCheckForUpdatesChanged, this, [&] { seen << updater.canCheckForUpdates(); });
    // Holds the feed response for 200 ms, so can-check is observably false right after the
    // request.
    updates.injectFault({{"prefix", "/updates/"}, {"kind", "delay"}, {"delay_ms", 200}});
    updater.checkForUpdates();
    QVERIFY(!updater.canCheckForUpdates());
    QTRY_VERIFY(updater.canCheckForUpdates());
    QCOMPARE(seen, (QList<bool>{false, true}));
}

void UpdaterViewModelTest::userCheckLogsBeforeTheDialogShows()
{
    StoreUpdates updates(installed);
    UpdaterViewModel updater(*updates.checker);
    LogCapture log;
    QStringList linesWhenShown;
    // Only the first promptChanged is recorded, capturing the log as it stood when the dialog
    // first appeared.
    connect(&updater, &UpdaterViewModel::promptChanged, this, [&] {
        if (linesWhenShown.isEmpty())
            linesWhenShown = updateLines(log);
    });
    updater.checkForUpdates();
    QCOMPARE(linesWhenShown, QStringList{"com.quenby.zarnova.updates [info] user requested update check"});
    QVERIFY(updater.isPromptShown());
    QVERIFY(updater.promptIsChecking());
    QCOMPARE(updater.promptTitle(), QStringLiteral("Checking for Updates…"));
    // Waits for the check to finish so the test does not end with a request in flight.
    QTRY_VERIFY(updater.canCheckForUpdates());
}

void UpdaterViewModelTest::userCheckShowsItsAnswer_data()
{
    QTest::addColumn<QJsonObject>("release");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("notes");

    // Kinds are stored as int in the table; the expected texts use typographic apostrophes, which
    // must match exactly.
    QTest::newRow("up to date") << QJsonObject{{"version", "1.0.0"}, {"build", 5}} << int(UpdatePrompt::Kind::upToDate)
        << "You’re up to date" << "Zarnova 1.0.0 (5) is the newest version available." << "";
    QTest::newRow("newer version") << QJsonObject{{"version", "1.1.0"}, {"build", 2}, {"notes", "Packs open faster."}}
        << int(UpdatePrompt::Kind::updateAvailable) << "A new version of Zarnova is available"
        << "Zarnova 1.1.0 (2) is now available. Download the package to install it." << "Packs open faster.";
    // A tampered feed entry fails signature verification and must give the refused kind with no
    // notes.
    QTest::newRow("bad signature") << QJsonObject{{"version", "1.1.0"}, {"build", 2}, {"tampered", true}}
        << int(UpdatePrompt::Kind::refused) << "Update check failed"
        << "The update feed’s signature does not verify, so the update it offers was refused." << "";
}

void UpdaterViewModelTest::userCheckShowsItsAnswer()
{
    QFETCH(QJsonObject, release);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, notes);
    StoreUpdates updates(installed);
    updates.offer(release);
    UpdaterViewModel updater(*updates.checker);

    updater.checkForUpdates();
    QTRY_VERIFY(!updater.promptIsChecking());
    QVERIFY(updater.isPromptShown());
    QCOMPARE(int(updater.promptKind()), kind);
    QCOMPARE(updater.promptTitle(), title);
    QCOMPARE(updater.promptMessage(), message);
    QCOMPARE(updater.releaseNotes(), notes);
    QCOMPARE(updater.promptOffersUpdate(), kind == int(UpdatePrompt::Kind::updateAvailable));
    // Only a check that got a verified answer records a last-check date; the refused row leaves it
    // invalid.
    QCOMPARE(updater.lastUpdateCheckDate().isValid(), kind != int(UpdatePrompt::Kind::refused));
    updater.dismissPrompt();
    QVERIFY(!updater.isPromptShown());
}

void UpdaterViewModelTest::downloadOpensThePackageInTheBrowser()
{
    StoreUpdates updates(installed);
    updates.offer({{"version", "2.0"}, {"build", 1}, {"url", "https://zarnova.app/downloads/zarnova_2.0_amd64.deb"}});
    QList<QUrl> opened;
    // The injected opener records each URL instead of launching a browser, and reports success.
    UpdaterViewModel updater(*updates.checker, [&opened](const QUrl &url) { opened << url; return true; });
    updater.openDownload();
    // With no offer shown yet, opening the download does nothing.
    QVERIFY(opened.isEmpty());

    updater.checkForUpdates();
    QTRY_VERIFY(updater.promptOffersUpdate());
    updater.openDownload();
    QCOMPARE(opened, QList<QUrl>{QUrl("https://zarnova.app/downloads/zarnova_2.0_amd64.deb")});
    // Opening the package also closes the dialog.
    QVERIFY(!updater.isPromptShown());
}

void UpdaterViewModelTest::aDismissedCheckDoesNotPopUpLater()
{
    StoreUpdates updates(installed);
    UpdaterViewModel updater(*updates.checker);
    updates.injectFault({{"prefix", "/updates/"}, {"kind", "delay"}, {"delay_ms", 200}});
    updater.checkForUpdates();
    // Dismissed while the delayed response is still pending.
    updater.dismissPrompt();
    QTRY_VERIFY(updater.canCheckForUpdates());
    // A short wait after the check finishes, so a late prompt would have time to appear.
    QTest::qWait(20);
    QVERIFY(!updater.isPromptShown());
}

void UpdaterViewModelTest::backgroundUpdateShowsTheDialog()
{
    StoreUpdates updates(installed);
    updates.offer({{"version", "1.0.1"}, {"build", 1}});
    UpdaterViewModel updater(*updates.checker);
    // One minute on the fake clock shows the update with no checkForUpdates call.
    updates.clock.advance(std::chrono::minutes(1));
    QTRY_VERIFY(updater.isPromptShown());
    QVERIFY(updater.promptOffersUpdate());
    QCOMPARE(updater.promptMessage(), QStringLiteral("Zarnova 1.0.1 (1) is now available. Download the package to install it."));
}

QTEST_GUILESS_MAIN(UpdaterViewModelTest)
#include "UpdaterViewModelTest.moc"
