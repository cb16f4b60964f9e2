/*
 * Checks the text helpers behind the settings window with Qt's table-driven tests: each *_data
 * slot declares columns and rows, and the slot of the same name fetches one row at a time and
 * compares a helper's result with that row's expected text. Byte counts go through
 * ByteCountFormatter::fileStyle with an explicit locale. Version lines go through AppVersion. The
 * update-check label goes through the free function updateCheckLabel, which takes the current time
 * as an argument so the rows never depend on the real clock. Only
 * currentVersionReadsTheApplication touches shared state: the application's version and its
 * buildNumber property.
 */
#include "AppVersion.h"
#include "ByteCountFormatter.h"
#include "UpdateCheckLabel.h"

#include <QTest>

#include <optional>

using OptionalText = std::optional<QString>;

// The settings window's texts: sizes in the file style, the version line, the update check label.
class SettingsTextTest : public QObject
{
    Q_OBJECT

private slots:
    void fileSize_data();
    void fileSize();
    void fileSizeFollowsTheLocale();
    void version_data();
    void version();
    void currentVersionReadsTheApplication();
    void updateCheckLabel_data();
    void updateCheckLabel();
};

void SettingsTextTest::fileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // An empty count is expected as the words "Zero KB", not "0 bytes"; the singular "byte" is
    // expected only for exactly one.
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("Zero KB");
    QTest::newRow("one byte") << qint64(1) << QStringLiteral("1 byte");
    QTest::newRow("bytes") << qint64(999) << QStringLiteral("999 bytes");
    // Units step by 1000, not 1024, so 1000 bytes already reads as a kilobyte.
    QTest::newRow("one kilobyte is a thousand") << qint64(1000) << QStringLiteral("1 KB");
    // 12,500 bytes is 12.5 KB; kilobytes are shown with no decimals, and the half goes up to 13.
    QTest::newRow("whole kilobytes, half rounds up") << qint64(12500) << QStringLiteral("13 KB");
    // 999,999 bytes would round to 1000 KB, so the expected text moves up to the next unit
    // instead: 1 MB.
    QTest::newRow("just under a megabyte") << qint64(999'999) << QStringLiteral("1 MB");
    // 1,234,567 bytes is 1.234567 MB, cut to one decimal: 1.2.
    QTest::newRow("one decimal for megabytes") << qint64(1'234'567) << QStringLiteral("1.2 MB");
    // 5,000,001 bytes is 5.000001 MB, which rounds to 5.0; the zero after the point is not shown.
    QTest::newRow("trailing zero dropped") << qint64(5'000'001) << QStringLiteral("5 MB");
    // 1,234,567,890 bytes is 1.23456789 GB, kept to two decimals: 1.23.
    QTest::newRow("two decimals for gigabytes") << qint64(1'234'567'890) << QStringLiteral("1.23 GB");
    QTest::newRow("terabytes") << qint64(2'500'000'000'000) << QStringLiteral("2.5 TB");
    // The top of the qint64 range, about 9.22 × 10^18 bytes, still formats instead of overflowing.
    QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << QStringLiteral("9.22 EB");
}

void SettingsTextTest::fileSize()
{
    QFETCH(qint64, bytes);
    // The locale is fixed to US English so the decimal point does not depend on the machine
    // running the test.
    QTEST(ByteCountFormatter::fileStyle(bytes, QLocale(QLocale::English, QLocale::UnitedStates)), "text");
}

void SettingsTextTest::fileSizeFollowsTheLocale()
{
    // German uses a comma as its decimal separator, so the same 1.2 MB reads "1,2 MB".
    QCOMPARE(ByteCountFormatter::fileStyle(1'234'567, QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("1,2 MB"));
    // 3.00 GB drops its zeros in this locale as well.
    QCOMPARE(ByteCountFormatter::fileStyle(3'000'000'000, QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("3 GB"));
}

void SettingsTextTest::version_data()
{
    // Both inputs are optional so that rows can model a version or a build that is missing.
    QTest::addColumn<OptionalText>("version");
    QTest::addColumn<OptionalText>("build");
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << OptionalText("1.4.2") << OptionalText("87") << QStringLiteral("1.4.2 (87)");
    // A missing version falls back to "1.0", and a missing build is shown as "?"; the two
    // fallbacks are independent.
    QTest::newRow("no version") << OptionalText() << OptionalText("87") << QStringLiteral("1.0 (87)");
    QTest::newRow("no build") << OptionalText("1.4.2") << OptionalText() << QStringLiteral("1.4.2 (?)");
    QTest::newRow("neither") << OptionalText() << OptionalText() << QStringLiteral("1.0 (?)");
}

void SettingsTextTest::version()
{
    QFETCH(OptionalText, version);
    QFETCH(OptionalText, build);
    QTEST(AppVersion::versionString(version, build), "text");
}

void SettingsTextTest::currentVersionReadsTheApplication()
{
    // Both inputs are cleared first, so the first comparison sees the fallbacks rather than values
    // the runner may have set.
    QCoreApplication::setApplicationVersion(QString());
    // Setting an invalid QVariant removes the dynamic property, which stands for a build number
    // that is not there.
    QCoreApplication::instance()->setProperty("buildNumber", QVariant());
    QCOMPARE(AppVersion::current(), QStringLiteral("1.0 (?)"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.3.0"));
    // The build number is read from a string property on the application object.
    QCoreApplication::instance()->setProperty("buildNumber", QStringLiteral("12"));
    QCOMPARE(AppVersion::current(), QStringLiteral("0.3.0 (12)"));
}

void SettingsTextTest::updateCheckLabel_data()
{
    // A fixed "now" makes the relative texts such as "1 hour ago" deterministic.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QDateTime>("lastCheck");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    QTest::newRow("checked an hour ago") << true << now.addSecs(-3600) << now << QStringLiteral("Last checked 1 hour ago");
    QTest::newRow("checked yesterday") << true << now.addDays(-1) << now << QStringLiteral("Last checked yesterday");
    // An invalid QDateTime means no check has ever happened, and the label falls back to the
    // generic background text.
    QTest::newRow("never checked") << true << QDateTime() << now << QStringLiteral("Updates are checked in the background");
    // When checking is not configured, the label ignores the date it is given, even one that is
    // three days old.
    QTest::newRow("not configured, a stale date")
        << false << now.addDays(-3) << now << QStringLiteral("Updates are checked in the background");
}

void SettingsTextTest::updateCheckLabel()
{
    QFETCH(bool, configured);
    QFETCH(QDateTime, lastCheck);
    QFETCH(QDateTime, now);
    // The leading :: picks the free function; without it, the name would find this class's own
    // slot of the same name.
    QTEST(::updateCheckLabel(configured, lastCheck, now), "text");
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which the property calls in
// currentVersionReadsTheApplication need.
QTEST_GUILESS_MAIN(SettingsTextTest)
#include "SettingsTextTest.moc"
