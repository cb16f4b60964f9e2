/*
 * Tests the detail-sheet models for one wallpaper and one pack. Each is built by from with the
 * item, a default price in cents, the ownership and members-only sets or the pack members, the
 * membership state and an in-cart flag. The checks cover the action bar shown, the resolved price
 * and the resolution text. They also cover when the download progress row appears and its percent
 * text, the cart line a sheet adds, and how pack members are listed and counted against the
 * catalog.
 */
#include "CatalogFixtures.h"
#include "PackDetailModel.h"
#include "WallpaperDetailModel.h"

#include <QTest>

using IdSet = QSet<QString>;
using OptionalText = std::optional<QString>;
using OptionalProgress = std::optional<double>;

// What the detail sheets derive: the action bar's case, the progress row, texts and cart lines.
class DetailModelsTest : public QObject
{
    Q_OBJECT

private slots:
    void wallpaperActionBar_data();
    void wallpaperActionBar();
    void priceWithoutOverrideIsTheDefault();
    void resolutionText_data();
    void resolutionText();
    void progressRow_data();
    void progressRow();
    void progressPercent();
    void wallpaperCartLine();
    void packMembersAndCount_data();
    void packMembersAndCount();
    void packActionBar();
};

void DetailModelsTest::wallpaperActionBar_data()
{
    QTest::addColumn<IdSet>("owned");
    QTest::addColumn<IdSet>("subscriberOnly");
    QTest::addColumn<Membership>("membership");
    QTest::addColumn<WallpaperActionBar>("bar");

    // The one wallpaper under test, w1, used as the owned or members-only set.
    const IdSet it{QStringLiteral("w1")};
    QTest::newRow("owner") << it << IdSet() << Membership::none << WallpaperActionBar::owned;
    // Ownership wins, so a member who owns it sees owned rather than included.
    QTest::newRow("member owning it: no own-it-forever") << it << it << Membership::active << WallpaperActionBar::owned;
    // Any active member gets included, whether the item is members-only or not; locked applies
    // only to non-members of a members-only item.
    QTest::newRow("member, not owned") << IdSet() << IdSet() << Membership::active << WallpaperActionBar::included;
    QTest::newRow("member, members-only") << IdSet() << it << Membership::active << WallpaperActionBar::included;
    QTest::newRow("non-member, members-only") << IdSet() << it << Membership::none << WallpaperActionBar::locked;
    QTest::newRow("non-member") << IdSet() << IdSet() << Membership::none << WallpaperActionBar::purchase;
}

void DetailModelsTest::wallpaperActionBar()
{
    QFETCH(IdSet, owned);
    QFETCH(IdSet, subscriberOnly);
    QFETCH(Membership, membership);
    // Default price of 299 cents, not in the cart.
    const auto model = WallpaperDetailModel::from(wallpaper("w1"), 299, owned, subscriberOnly, membership, false);
    QTEST(model.actionBar(), "bar");
}

void DetailModelsTest::priceWithoutOverrideIsTheDefault()
{
    // Worked: no override gives {299, 299, false}; an override of 99 gives {99, 299, true}, a sale
    // against the default.
    QCOMPARE(WallpaperDetailModel::from(wallpaper("w1"), 299, {}, {}, Membership::none, false).price,
             (ResolvedPrice{299, 299, false}));
    QCOMPARE(WallpaperDetailModel::from(wallpaper("w1", 99), 299, {}, {}, Membership::none, false).price,
             (ResolvedPrice{99, 299, true}));
}

void DetailModelsTest::resolutionText_data()
{
    QTest::addColumn<std::optional<qint64>>("width");
    QTest::addColumn<std::optional<qint64>>("height");
    QTest::addColumn<OptionalText>("text");
    // The text needs both dimensions, joined by a multiplication sign; if either is missing there
    // is no text.
    QTest::newRow("both") << std::optional<qint64>(5120) << std::optional<qint64>(2880)
                          << OptionalText(QStringLiteral("5120 × 2880"));
    QTest::newRow("no height") << std::optional<qint64>(5120) << std::optional<qint64>() << OptionalText();
    QTest::newRow("no width") << std::optional<qint64>() << std::optional<qint64>(2880) << OptionalText();
}

void DetailModelsTest::resolutionText()
{
    QFETCH(std::optional<qint64>, width);
    QFETCH(std::optional<qint64>, height);
    Wallpaper w = wallpaper("w1");
    w.landscapeWidth = width;
    w.landscapeHeight = height;
    QTEST(WallpaperDetailModel::from(w, 299, {}, {}, Membership::none, false).resolutionText, "text");
}

void DetailModelsTest::progressRow_data()
{
    QTest::addColumn<IdSet>("owned");
    QTest::addColumn<Membership>("membership");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<OptionalProgress>("progress");
    QTest::addColumn<bool>("shows");
    const IdSet it{QStringLiteral("w1")};
    // The row shows only when the item is usable (owned, or included through membership), a set is
    // busy and a progress value below 1.0 exists; 0 still shows.
    QTest::newRow("owned, setting, downloading") << it << Membership::none << true << OptionalProgress(0.4) << true;
    QTest::newRow("included, setting, downloading") << IdSet() << Membership::active << true << OptionalProgress(0)
                                                    << true;
    // A finished download, at 1.0, hides the row.
    QTest::newRow("download finished") << it << Membership::none << true << OptionalProgress(1.0) << false;
    QTest::newRow("no download entry") << it << Membership::none << true << OptionalProgress() << false;
    QTest::newRow("not busy") << it << Membership::none << false << OptionalProgress(0.4) << false;
    // Neither owned nor a member means nothing to download, so no row.
    QTest::newRow("not usable") << IdSet() << Membership::none << true << OptionalProgress(0.4) << false;
}

void DetailModelsTest::progressRow()
{
    QFETCH(IdSet, owned);
    QFETCH(Membership, membership);
    QFETCH(bool, busy);
    QFETCH(OptionalProgress, progress);
    const auto model = WallpaperDetailModel::from(wallpaper("w1"), 299, owned, {}, membership, false);
    QTEST(model.showsProgress(busy, progress), "shows");
}

void DetailModelsTest::progressPercent()
{
    // The percent is truncated, not rounded: 0.999 gives 99% and 0.425 gives 42%.
    QCOMPARE(progressPercentText(0.999), QStringLiteral("99%"));
    QCOMPARE(progressPercentText(0.0), QStringLiteral("0%"));
    QCOMPARE(progressPercentText(0.425), QStringLiteral("42%"));
}

void DetailModelsTest::wallpaperCartLine()
{
    const Wallpaper w = wallpaper("w1", 99);
    const auto model = WallpaperDetailModel::from(w, 299, {}, {}, Membership::none, false);
    // The cart line takes its price and sale flag from the resolved price: 99 cents, on sale.
    const CartItem line = WallpaperDetailModel::cartLine(w, model.price);
    QCOMPARE(line, (CartItem{PurchaseKind::wallpaper, "w1", "w1-slug", "Wallpaper w1", 99, true, "previews/w1.jpg"}));
    const Pack p = pack("p1");
    QCOMPARE(PackDetailModel::cartLine(p, {999, 999, false}),
             (CartItem{PurchaseKind::pack, "p1", "p1-slug", "Pack p1", 999, false, "packs/p1.jpg"}));
}

void DetailModelsTest::packMembersAndCount_data()
{
    QTest::addColumn<QStringList>("memberIDs");
    QTest::addColumn<bool>("hasEntry");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QString>("countText");
    QTest::newRow("one") << QStringList{"w2"} << true << QStringList{"w2"} << QStringLiteral("1 wallpaper");
    // Members keep the stored order and skip ids missing from the catalog, but the count uses
    // every stored id, giving three.
    QTest::newRow("stored order, unknown ids skipped but counted")
        << QStringList{"w3", "gone", "w1"} << true << QStringList{"w3", "w1"} << QStringLiteral("3 wallpapers");
    // A pack with no entry has no members and reads "0 wallpapers".
    QTest::newRow("no entry") << QStringList() << false << QStringList() << QStringLiteral("0 wallpapers");
}

void DetailModelsTest::packMembersAndCount()
{
    QFETCH(QStringList, memberIDs);
    QFETCH(bool, hasEntry);
    QHash<QString, QStringList> packMembers;
    if (hasEntry)
        packMembers.insert(QStringLiteral("p1"), memberIDs);
    // The catalog is w1 through w3, so "gone" has no match.
    const auto model = PackDetailModel::from(pack("p1"), 999, packMembers, wallpapers(3), Membership::none, false);
    QStringList memberIds;
    for (const Wallpaper &w : model.members)
        memberIds << w.id;
    QTEST(memberIds, "members");
    QTEST(model.countText(), "countText");
}

void DetailModelsTest::packActionBar()
{
    QCOMPARE(PackDetailModel::from(pack("p1"), 999, {}, {}, Membership::active, false).actionBar(),
             PackActionBar::included);
    // A 499-cent override on a 999 default makes a sale; being in the cart leaves a non-member's
    // bar at purchase.
    const auto model = PackDetailModel::from(pack("p1", 499), 999, {}, {}, Membership::none, true);
    QCOMPARE(model.actionBar(), PackActionBar::purchase);
    QCOMPARE(model.price, (ResolvedPrice{499, 999, true}));
    QVERIFY(model.inCart);
}

QTEST_GUILESS_MAIN(DetailModelsTest)
#include "DetailModelsTest.moc"
