/*
 * Tests ItemCardModel, the data behind a catalog card. forWallpaper and forPack derive the owned,
 * locked and included flags, the resolved price, the preview path and the subtitle, and
 * accessibilityLabel turns a card into one spoken string. The wallpaper table varies the override,
 * ownership, members-only and membership for w1 at a 299-cent default. The pack table varies
 * members-only, member count and membership at 999. The label table builds cards directly with
 * designated initializers, leaving the other fields at their defaults.
 */
#include "CatalogFixtures.h"
#include "ItemCardModel.h"
#include "PriceText.h"

#include <QTest>

using IdSet = QSet<QString>;
using OptionalCount = std::optional<qsizetype>;
using OptionalText = std::optional<QString>;

// Each _data slot fills the table that its same-named slot reads by column name.
class ItemCardModelTest : public QObject
{
    Q_OBJECT

private slots:
    void wallpaperFlags_data();
    void wallpaperFlags();
    void packFlags_data();
    void packFlags();
    void accessibilityLabel_data();
    void accessibilityLabel();
};

void ItemCardModelTest::wallpaperFlags_data()
{
    QTest::addColumn<std::optional<qint64>>("priceCents");
    QTest::addColumn<IdSet>("owned");
    QTest::addColumn<IdSet>("subscriberOnly");
    QTest::addColumn<Membership>("membership");
    QTest::addColumn<bool>("expectOwned");
    QTest::addColumn<bool>("expectLocked");
    QTest::addColumn<bool>("expectIncluded");
    QTest::addColumn<ResolvedPrice>("expectPrice");

    const IdSet none;
    const IdSet it{QStringLiteral("w1")};
    // An empty optional means no override, so the 299 default applies.
    const std::optional<qint64> defaultPrice;
    QTest::newRow("plain, default price") << defaultPrice << none << none << Membership::none << false << false
                                          << false << ResolvedPrice{299, 299, false};
    QTest::newRow("on sale") << std::optional<qint64>(99) << none << none << Membership::none << false << false
                             << false << ResolvedPrice{99, 299, true};
    // Owning a wallpaper does not hide its sale price.
    QTest::newRow("owned and on sale") << std::optional<qint64>(99) << it << none << Membership::none << true
                                       << false << false << ResolvedPrice{99, 299, true};
    QTest::newRow("members-only, no membership: locked")
        << defaultPrice << none << it << Membership::none << false << true << false << ResolvedPrice{299, 299, false};
    QTest::newRow("members-only, member: included")
        << defaultPrice << none << it << Membership::active << false << false << true << ResolvedPrice{299, 299, false};
    // Owned takes precedence, so a member who owns it is not marked included.
    QTest::newRow("member owning it: owned, not included")
        << defaultPrice << it << none << Membership::active << true << false << false << ResolvedPrice{299, 299, false};
}

void ItemCardModelTest::wallpaperFlags()
{
    QFETCH(std::optional<qint64>, priceCents);
    QFETCH(IdSet, owned);
    QFETCH(IdSet, subscriberOnly);
    QFETCH(Membership, membership);
    const auto card = ItemCardModel::forWallpaper(wallpaper(QStringLiteral("w1"), priceCents), 299, owned,
                                                  subscriberOnly, membership);
    QTEST(card.owned, "expectOwned");
    QTEST(card.locked, "expectLocked");
    QTEST(card.includedWithSubscription, "expectIncluded");
    QTEST(card.price, "expectPrice");
    // Wallpaper cards use the landscape preview and carry no subtitle.
    QCOMPARE(card.path, QStringLiteral("previews/w1.jpg"));
    QCOMPARE(card.subtitle, OptionalText());
}

void ItemCardModelTest::packFlags_data()
{
    QTest::addColumn<bool>("subscriberOnly");
    QTest::addColumn<OptionalCount>("memberCount");
    QTest::addColumn<Membership>("membership");
    QTest::addColumn<bool>("expectLocked");
    QTest::addColumn<bool>("expectIncluded");
    QTest::addColumn<OptionalText>("expectSubtitle");

    // With no member count there is no subtitle, while a count of 0 still reads "0 wallpapers".
    QTest::newRow("no entry: no subtitle") << false << OptionalCount() << Membership::none << false << false
                                           << OptionalText();
    QTest::newRow("one member") << false << OptionalCount(1) << Membership::none << false << false
                                << OptionalText(QStringLiteral("1 wallpaper"));
    QTest::newRow("empty entry") << false << OptionalCount(0) << Membership::none << false << false
                                 << OptionalText(QStringLiteral("0 wallpapers"));
    QTest::newRow("members-only month, no membership")
        << true << OptionalCount(12) << Membership::none << true << false << OptionalText(QStringLiteral("12 wallpapers"));
    // Active membership includes every pack, members-only or not, and clears the lock.
    QTest::newRow("member: every pack included")
        << true << OptionalCount(3) << Membership::active << false << true << OptionalText(QStringLiteral("3 wallpapers"));
}

void ItemCardModelTest::packFlags()
{
    QFETCH(bool, subscriberOnly);
    QFETCH(OptionalCount, memberCount);
    QFETCH(Membership, membership);
    const auto card = ItemCardModel::forPack(pack(QStringLiteral("p1")), 999, subscriberOnly, memberCount, membership);
    // Pack cards are not owned in any of these rows.
    QVERIFY(!card.owned);
    QTEST(card.locked, "expectLocked");
    QTEST(card.includedWithSubscription, "expectIncluded");
    QTEST(card.subtitle, "expectSubtitle");
    QCOMPARE(card.path, QStringLiteral("packs/p1.jpg"));
}

void ItemCardModelTest::accessibilityLabel_data()
{
    QTest::addColumn<ItemCardModel>("card");
    QTest::addColumn<QString>("label");

    const ResolvedPrice regular{299, 299, false};
    // 300 and 500 cents are whole dollars, so the label reads "$3" and "$5" with no cents.
    const ResolvedPrice sale{300, 500, true};
    QTest::newRow("price") << ItemCardModel{.title = QStringLiteral("Dunes"), .price = regular}
                           << QStringLiteral("Dunes, $2.99");
    QTest::newRow("on sale, en_US whatever the locale")
        << ItemCardModel{.title = QStringLiteral("Dunes"), .price = sale}
        << QStringLiteral("Dunes, On sale, $3, normally $5");
    // The subtitle follows the title, and owned replaces the sale wording and prices.
    QTest::newRow("subtitle then owned over sale")
        << ItemCardModel{.title = QStringLiteral("Coast"), .price = sale, .owned = true,
                         .subtitle = QStringLiteral("4 wallpapers")}
        << QStringLiteral("Coast, 4 wallpapers, Owned");
    QTest::newRow("included") << ItemCardModel{.title = QStringLiteral("Dunes"), .price = regular,
                                               .includedWithSubscription = true}
                              << QStringLiteral("Dunes, Included with subscription");
    QTest::newRow("locked") << ItemCardModel{.title = QStringLiteral("Dunes"), .price = regular, .locked = true}
                            << QStringLiteral("Dunes, Subscribers only this month");
}

void ItemCardModelTest::accessibilityLabel()
{
    QFETCH(ItemCardModel, card);
    // A German default locale would format money differently, so this shows the label keeps its
    // en_US form; the C locale is set again afterwards for later rows.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTEST(card.accessibilityLabel(), "label");
    QLocale::setDefault(QLocale::c());
}

QTEST_GUILESS_MAIN(ItemCardModelTest)
#include "ItemCardModelTest.moc"
