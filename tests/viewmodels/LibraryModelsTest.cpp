/*
 * Tests LibraryScreenModel and MenuBarPanelModel, both built from sign-in status, a catalog, the
 * owned id set and membership. It also tests namedRelativeTime and the library's static text
 * helpers. The library model picks a content state, lists owned wallpapers in catalog order, and
 * sets a lucky pool and the lucky-button and subscriber-badge flags. The panel model picks a body,
 * shows owned tiles capped at twelve and chooses a selection. Catalogs come from wallpapers(n),
 * and firstIDs(n) owns the first n of them.
 */
#include "CatalogFixtures.h"
#include "LibraryScreenModel.h"
#include "MenuBarPanelModel.h"
#include "RelativeTime.h"

#include <QTest>
#include <QTimeZone>

using Catalog = QList<Wallpaper>;
using IDs = QSet<QString>;

// Reduces a wallpaper list to its ids, so lists compare as plain strings in order.
static QStringList ids(const QList<Wallpaper> &list)
{
    QStringList result;
    for (const Wallpaper &w : list)
        result << w.id;
    return result;
}

// The ids w1 through wcount, matching the first count wallpapers of the fixture catalog.
static IDs firstIDs(int count)
{
    IDs result;
    for (int i = 1; i <= count; ++i)
        result.insert(QStringLiteral("w%1").arg(i));
    return result;
}

// The library screen's states and header texts, and the tray panel's tiles and first selection.
class LibraryModelsTest : public QObject
{
    Q_OBJECT

private slots:
    void libraryContent_data();
    void libraryContent();
    void countText_data();
    void countText();
    void signedOutMessageNamesTheDomain();
    void relativeTime_data();
    void relativeTime();
    void syncedText();
    void syncErrorAction();
    void toastTexts();
    void panelBody_data();
    void panelBody();
    void panelSelection();
};

void LibraryModelsTest::libraryContent_data()
{
    QTest::addColumn<SignInStatus>("signIn");
    QTest::addColumn<IDs>("owned");
    QTest::addColumn<Membership>("membership");
    QTest::addColumn<LibraryContent>("content");
    QTest::addColumn<QStringList>("ownedList");
    QTest::addColumn<int>("luckyPoolSize");
    QTest::addColumn<bool>("luckyButton");
    QTest::addColumn<bool>("badge");

    // The catalog is w1…w5, newest first; ownership is listed out of order on purpose.
    QTest::newRow("signed out, nothing shown but the pool")
        << SignInStatus::signedOut << IDs{} << Membership::none << LibraryContent::signedOut << QStringList{} << 0
        << false << false;
    // Signed out still gives an owned list and a pool of one, but the lucky button stays hidden.
    QTest::newRow("signed out owner: no lucky button")
        << SignInStatus::signedOut << IDs{"w2"} << Membership::none << LibraryContent::signedOut
        << QStringList{"w2"} << 1 << false << false;
    // A member who owns nothing gets the whole five-wallpaper catalog as the lucky pool, plus the
    // lucky button and the subscriber badge.
    QTest::newRow("member without purchases: lucky over the catalog")
        << SignInStatus::signedIn << IDs{} << Membership::active << LibraryContent::emptyMember << QStringList{}
        << 5 << true << true;
    // A non-member with nothing owned has an empty pool and no button.
    QTest::newRow("nothing owned, no membership")
        << SignInStatus::signedIn << IDs{} << Membership::none << LibraryContent::emptyNonMember << QStringList{}
        << 0 << false << false;
    // Owned ids follow catalog order, w1 then w4, and "gone", absent from the catalog, is dropped;
    // the pool is the two owned.
    QTest::newRow("owned in catalog order, unknown ids left out")
        << SignInStatus::signedIn << IDs{"w4", "w1", "gone"} << Membership::none << LibraryContent::grid
        << QStringList{"w1", "w4"} << 2 << true << false;
}

void LibraryModelsTest::libraryContent()
{
    QFETCH(LibraryContent, content);
    QFETCH(QStringList, ownedList);
    QFETCH(int, luckyPoolSize);
    QFETCH(bool, luckyButton);
    QFETCH(bool, badge);
    QFETCH(SignInStatus, signIn);
    QFETCH(IDs, owned);
    QFETCH(Membership, membership);
    const auto model = LibraryScreenModel::from(signIn, wallpapers(5), owned, membership);
    QCOMPARE(model.content, content);
    QCOMPARE(ids(model.owned), ownedList);
    QCOMPARE(model.luckyPool.size(), luckyPoolSize);
    QCOMPARE(model.showsLuckyButton, luckyButton);
    QCOMPARE(model.showsSubscriberBadge, badge);
}

void LibraryModelsTest::countText_data()
{
    QTest::addColumn<int>("owned");
    QTest::addColumn<QString>("text");
    // One is singular and every other count is plural.
    QTest::newRow("one") << 1 << "1 wallpaper";
    QTest::newRow("two") << 2 << "2 wallpapers";
    QTest::newRow("eleven") << 11 << "11 wallpapers";
}

void LibraryModelsTest::countText()
{
    QFETCH(QString, text);
    QFETCH(int, owned);
    const auto model = LibraryScreenModel::from(SignInStatus::signedIn, wallpapers(20), firstIDs(owned),
                                                Membership::none);
    QCOMPARE(model.countText(), text);
}

void LibraryModelsTest::signedOutMessageNamesTheDomain()
{
    // Only the host is named; the scheme and path are dropped.
    QCOMPARE(LibraryScreenModel::signedOutMessage(QUrl(QStringLiteral("https://shop.example.com/path"))),
             QStringLiteral("Use the email you bought with at shop.example.com."));
}

void LibraryModelsTest::relativeTime_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::newRow("just now") << qint64(0) << "now";
    QTest::newRow("one second") << qint64(1) << "1 second ago";
    QTest::newRow("seconds") << qint64(42) << "42 seconds ago";
    QTest::newRow("one minute") << qint64(60) << "1 minute ago";
    // Worked: 359 seconds is about 5.98 minutes, truncated to 5.
    QTest::newRow("minutes, truncated") << qint64(5 * 60 + 59) << "5 minutes ago";
    QTest::newRow("one hour") << qint64(3600) << "1 hour ago";
    QTest::newRow("hours") << qint64(23 * 3600 + 3599) << "23 hours ago";
    // Worked: 26 hours is past one day, so it reads "yesterday" rather than a day count.
    QTest::newRow("a day is yesterday") << qint64(86400 + 7200) << "yesterday";
    QTest::newRow("days") << qint64(3 * 86400) << "3 days ago";
    // Worked: 8 days is past a week, so "last week"; 15 days truncates to 2 weeks.
    QTest::newRow("a week") << qint64(8 * 86400) << "last week";
    QTest::newRow("weeks") << qint64(15 * 86400) << "2 weeks ago";
    QTest::newRow("a month") << qint64(40 * 86400) << "last month";
    QTest::newRow("years") << qint64(800 * 86400) << "2 years ago";
    // Negative offsets lie in the future: 2 hours ahead reads "in 2 hours" and 30 hours ahead
    // "tomorrow".
    QTest::newRow("in the future") << qint64(-2 * 3600) << "in 2 hours";
    QTest::newRow("tomorrow") << qint64(-30 * 3600) << "tomorrow";
}

void LibraryModelsTest::relativeTime()
{
    QFETCH(QString, text);
    QFETCH(qint64, secondsAgo);
    // A fixed UTC instant, so the text depends on neither the clock nor the local time zone.
    const QDateTime now(QDate(2026, 12, 12), QTime(12, 0), QTimeZone::utc());
    QCOMPARE(namedRelativeTime(now.addSecs(-secondsAgo), now), text);
}

void LibraryModelsTest::syncedText()
{
    const QDateTime now(QDate(2026, 12, 12), QTime(12, 0), QTimeZone::utc());
    QCOMPARE(LibraryScreenModel::syncedText(std::nullopt, now), std::nullopt);
    // Both a missing and an invalid time give no text.
    QCOMPARE(LibraryScreenModel::syncedText(QDateTime(), now), std::nullopt);
    QCOMPARE(LibraryScreenModel::syncedText(now.addSecs(-120), now), QStringLiteral("Synced 2 minutes ago"));
}

void LibraryModelsTest::syncErrorAction()
{
    // true gives the sign-in action and false gives Retry.
    QCOMPARE(LibraryScreenModel::syncErrorActionTitle(LibraryScreenModel::syncErrorAction(true)),
             QStringLiteral("Sign In…"));
    QCOMPARE(LibraryScreenModel::syncErrorActionTitle(LibraryScreenModel::syncErrorAction(false)),
             QStringLiteral("Retry"));
}

void LibraryModelsTest::toastTexts()
{
    // No error text gives the success text for the scope.
    QCOMPARE(LibraryScreenModel::setToastText(std::nullopt, SetScope::thisSpace), QStringLiteral("Set for This Space."));
    // An empty error counts as no error.
    QCOMPARE(LibraryScreenModel::setToastText(QString(), SetScope::allSpaces), QStringLiteral("Set for All Spaces."));
    // A non-empty error is shown as it is.
    QCOMPARE(LibraryScreenModel::setToastText(QStringLiteral("Couldn’t set it."), SetScope::allSpaces),
             QStringLiteral("Couldn’t set it."));
    QCOMPARE(LibraryScreenModel::luckyToastText(std::nullopt), QStringLiteral("Set a surprise wallpaper."));
}

void LibraryModelsTest::panelBody_data()
{
    QTest::addColumn<SignInStatus>("signIn");
    QTest::addColumn<int>("owned");
    QTest::addColumn<Membership>("membership");
    QTest::addColumn<MenuBarBody>("body");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("luckyPoolSize");

    // The catalog holds 20 wallpapers.
    QTest::newRow("signed out") << SignInStatus::signedOut << 0 << Membership::none << MenuBarBody::signedOut << 0
                                << 0;
    // A member with nothing owned gets the no-wallpapers body and the whole 20-wallpaper catalog
    // as the pool.
    QTest::newRow("member without purchases") << SignInStatus::signedIn << 0 << Membership::active
                                              << MenuBarBody::noWallpapers << 0 << 20;
    QTest::newRow("twelve owned") << SignInStatus::signedIn << 12 << Membership::none << MenuBarBody::quickSet << 12
                                  << 12;
    // Tiles stop at twelve, but the lucky pool keeps all fifteen owned.
    QTest::newRow("fifteen owned: twelve tiles, the pool uncapped")
        << SignInStatus::signedIn << 15 << Membership::none << MenuBarBody::quickSet << 12 << 15;
}

void LibraryModelsTest::panelBody()
{
    QFETCH(SignInStatus, signIn);
    QFETCH(Membership, membership);
    QFETCH(MenuBarBody, body);
    QFETCH(int, luckyPoolSize);
    QFETCH(int, owned);
    QFETCH(int, tiles);
    const auto model = MenuBarPanelModel::from(signIn, wallpapers(20), firstIDs(owned),
                                               membership);
    QCOMPARE(model.body, body);
    QCOMPARE(model.ownedRecent.size(), tiles);
    // Tiles run in catalog order, from w1 to the last owned.
    if (tiles > 0) {
        QCOMPARE(model.ownedRecent.first().id, QStringLiteral("w1"));
        QCOMPARE(model.ownedRecent.last().id, QStringLiteral("w%1").arg(tiles));
    }
    QCOMPARE(model.luckyPool.size(), luckyPoolSize);
}

void LibraryModelsTest::panelSelection()
{
    const auto model = MenuBarPanelModel::from(SignInStatus::signedIn, wallpapers(20), IDs{"w3", "w7"},
                                               Membership::none);
    // With no selection, the first owned in catalog order, w3 ahead of w7, is chosen.
    QCOMPARE(model.selection(std::nullopt)->id, QStringLiteral("w3"));
    // A selection stays, even one no longer among the tiles.
    QCOMPARE(model.selection(wallpaper(QStringLiteral("w7")))->id, QStringLiteral("w7"));
    // A given selection comes back unchanged even when it is not in the catalog.
    QCOMPARE(model.selection(wallpaper(QStringLiteral("old")))->id, QStringLiteral("old"));
    const auto empty = MenuBarPanelModel::from(SignInStatus::signedIn, wallpapers(3), IDs{}, Membership::none);
    // Nothing owned and no selection gives no selection.
    QCOMPARE(empty.selection(std::nullopt), std::nullopt);
}

QTEST_GUILESS_MAIN(LibraryModelsTest)
#include "LibraryModelsTest.moc"
