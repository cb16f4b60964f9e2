/*
 * Tests DiscoverLists, which builds the Discover page's featured item, new arrivals, deals and
 * packs carousel and picks what the page shows. Also tests BrowseGrid, which filters and searches
 * wallpapers and packs, chooses the empty-state text and picks grid, skeleton, error or empty.
 * Catalogs come from the CatalogFixtures helpers. 299 is passed as the default price in cents, and
 * a wallpaper counts as a deal only when its price is below it.
 */
#include "BrowseFilter.h"
#include "CatalogFixtures.h"
#include "DiscoverLists.h"

#include <QTest>

using Catalog = QList<Wallpaper>;

// Keeps list order, so each compare also checks ordering.
static QStringList ids(const QList<Wallpaper> &list)
{
    QStringList result;
    for (const Wallpaper &w : list)
        result << w.id;
    return result;
}

// The Discover page's blocks and the browse grids' filtering, search and panels.
class StoreListsTest : public QObject
{
    Q_OBJECT

private slots:
    void discoverLists_data();
    void discoverLists();
    void packsCarouselIsCapped();
    void discoverContent_data();
    void discoverContent();
    void browseWallpapers_data();
    void browseWallpapers();
    void browsePacksSearchTitlesOnly();
    void emptyState_data();
    void emptyState();
    void browseContent_data();
    void browseContent();
};

void StoreListsTest::discoverLists_data()
{
    QTest::addColumn<Catalog>("catalog");
    QTest::addColumn<QString>("featured");
    QTest::addColumn<int>("newArrivals");
    QTest::addColumn<QStringList>("deals");

    // Indices 2, 3 and 5 are ids w3, w4 and w6. Each is priced at 99, below 299, so they are the
    // deals in catalog order, and the first one, w3, is featured.
    Catalog threeSales = wallpapers(6);
    threeSales[2].priceCents = 99;
    threeSales[3].priceCents = 99;
    threeSales[5].priceCents = 99;
    QTest::newRow("three sales: the newest sale is featured")
        << threeSales << QStringLiteral("w3") << 6 << QStringList{"w3", "w4", "w6"};
    // With no deal, the featured slot falls back to the first wallpaper, w1.
    QTest::newRow("no sale: the newest is featured, no deals") << wallpapers(9) << QStringLiteral("w1") << 9
                                                               << QStringList();
    // New arrivals are capped at ten even when the catalog holds 25.
    QTest::newRow("25 wallpapers: ten new arrivals") << wallpapers(25) << QStringLiteral("w1") << 10 << QStringList();
    Catalog atDefault = wallpapers(2);
    // 299 equals the default and 500 exceeds it, so neither counts as a deal.
    atDefault[1].priceCents = 299;
    atDefault[0].priceCents = 500;
    QTest::newRow("an override at or above the default is no sale")
        << atDefault << QStringLiteral("w1") << 2 << QStringList();
    // With an empty catalog nothing is featured, which the test reads as an empty id.
    QTest::newRow("empty catalog: no hero") << Catalog() << QString() << 0 << QStringList();
}

void StoreListsTest::discoverLists()
{
    QFETCH(Catalog, catalog);
    QFETCH(QString, featured);
    const auto lists = DiscoverLists::from(catalog, {}, 299);
    // A missing featured item maps to an empty QString so it can be compared with the column.
    QCOMPARE(lists.featured ? lists.featured->id : QString(), featured);
    QTEST(int(lists.newArrivals.size()), "newArrivals");
    QTEST(ids(lists.deals), "deals");
    // Guarded because first() on an empty list is not allowed.
    if (!lists.newArrivals.isEmpty())
        QCOMPARE(lists.newArrivals.first().id, QStringLiteral("w1"));
}

void StoreListsTest::packsCarouselIsCapped()
{
    QList<Pack> packs;
    for (int i = 0; i < 11; ++i)
        packs << pack(QString::number(i));
    // Eleven packs are cut to eight, while three stay three.
    QCOMPARE(DiscoverLists::from({}, packs, 299).packs.size(), 8);
    QCOMPARE(DiscoverLists::from({}, packs.first(3), 299).packs.size(), 3);
}

void StoreListsTest::discoverContent_data()
{
    QTest::addColumn<CatalogStatus>("status");
    QTest::addColumn<DiscoverContent>("content");
    // A load error replaces the page only when nothing has loaded yet; once there is content,
    // errors and reloads keep the page.
    QTest::newRow("failed first load") << CatalogStatus{.hasLoadError = true, .isEmpty = true}
                                       << DiscoverContent::loadError;
    QTest::newRow("failed reload keeps the page") << CatalogStatus{.hasLoadError = true, .isEmpty = false}
                                                  << DiscoverContent::page;
    QTest::newRow("first load") << CatalogStatus{.isLoading = true, .isEmpty = true} << DiscoverContent::skeleton;
    QTest::newRow("reload keeps the page") << CatalogStatus{.isLoading = true, .isEmpty = false}
                                           << DiscoverContent::page;
    // A status with no loading and no error shows the page, even in the row named empty.
    QTest::newRow("loaded, empty") << CatalogStatus{} << DiscoverContent::page;
}

void StoreListsTest::discoverContent()
{
    QFETCH(CatalogStatus, status);
    QTEST(DiscoverLists::content(status), "content");
}

void StoreListsTest::browseWallpapers_data()
{
    QTest::addColumn<BrowseFilter>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all, no search") << BrowseFilter::allWallpapers << QString() << QStringList{"a", "b", "c", "d"};
    // "DUNE" matches "Dunes at Dawn" and "Night dunes", so titles are searched by case-insensitive
    // containment.
    QTest::newRow("case-insensitive containment") << BrowseFilter::allWallpapers << QStringLiteral("DUNE")
                                                  << QStringList{"a", "c"};
    // "ÉTÉ" matches "Nuit d'été", so case folding must go beyond ASCII letters.
    QTest::newRow("non-ASCII case folding") << BrowseFilter::allWallpapers << QStringLiteral("ÉTÉ")
                                            << QStringList{"d"};
    // Only b and c are priced at 99, so they are the deals.
    QTest::newRow("deals only") << BrowseFilter::deals << QString() << QStringList{"b", "c"};
    // The deals filter and the search combine: of the two deals, only c's title has "dune".
    QTest::newRow("deals and search") << BrowseFilter::deals << QStringLiteral("dune") << QStringList{"c"};
    // No title contains "slug", so nothing may match.
    QTest::newRow("descriptions and slugs are not searched")
        << BrowseFilter::allWallpapers << QStringLiteral("slug") << QStringList();
}

void StoreListsTest::browseWallpapers()
{
    QFETCH(BrowseFilter, filter);
    QFETCH(QString, search);
    // a and d get no price argument, which keeps them out of both deals rows.
    Catalog catalog{wallpaper("a", {}, "Dunes at Dawn"), wallpaper("b", 99, "Harbour"),
                    wallpaper("c", 99, "Night dunes"), wallpaper("d", {}, "Nuit d'été")};
    // b's description holds "dune", yet no search row expects b, which shows descriptions are
    // ignored.
    catalog[1].description = QStringLiteral("dune");
    QTEST(ids(BrowseGrid::wallpapers(filter, search, catalog, 299)), "expected");
}

void StoreListsTest::browsePacksSearchTitlesOnly()
{
    const QList<Pack> packs{pack("p1", {}, "Forest Light"), pack("p2", {}, "Ocean")};
    // Pack titles match case-insensitively, an empty search returns every pack, and "p1" is only
    // an id, so it finds nothing.
    QCOMPARE(BrowseGrid::packs(QStringLiteral("forest"), packs).size(), 1);
    QCOMPARE(BrowseGrid::packs(QString(), packs).size(), 2);
    QVERIFY(BrowseGrid::packs(QStringLiteral("p1"), packs).isEmpty());
}

void StoreListsTest::emptyState_data()
{
    QTest::addColumn<BrowseFilter>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<EmptyState>("expected");
    // A search that finds nothing quotes the term in curly quotes and offers no action. The plain
    // empty states offer "Refresh".
    const EmptyState noPacksMatch{"magnifyingglass", "No matches", "No packs match “zz”.", std::nullopt};
    QTest::newRow("packs search") << BrowseFilter::packs << QStringLiteral("zz") << noPacksMatch;
    // The deals search uses the wallpaper wording, not a deals-specific one.
    QTest::newRow("deals search") << BrowseFilter::deals << QStringLiteral("zz")
                                  << EmptyState{"magnifyingglass", "No matches", "No wallpapers match “zz”.",
                                                std::nullopt};
    QTest::newRow("all") << BrowseFilter::allWallpapers << QString()
                         << EmptyState{"photo.on.rectangle.angled", "No wallpapers yet",
                                       "Pull to refresh, or check back soon for new art.", QStringLiteral("Refresh")};
    QTest::newRow("packs") << BrowseFilter::packs << QString()
                           << EmptyState{"square.stack.3d.up.slash", "No packs yet",
                                         "Curated collections will show up here.", QStringLiteral("Refresh")};
    QTest::newRow("deals") << BrowseFilter::deals << QString()
                           << EmptyState{"tag", "No deals right now",
                                         "Sale wallpapers will appear here when they drop.", QStringLiteral("Refresh")};
}

void StoreListsTest::emptyState()
{
    QFETCH(BrowseFilter, filter);
    QFETCH(QString, search);
    QTEST(BrowseGrid::emptyState(filter, search), "expected");
}

void StoreListsTest::browseContent_data()
{
    QTest::addColumn<CatalogStatus>("status");
    QTest::addColumn<int>("filtered");
    QTest::addColumn<BrowseContent>("content");
    // On a first load the filtered count is irrelevant; the skeleton shows.
    QTest::newRow("first load") << CatalogStatus{.isLoading = true} << 0 << BrowseContent::skeleton;
    // Unlike Discover, the browse grid shows the load error even over an already loaded catalog.
    QTest::newRow("failed reload over a catalog shows the error")
        << CatalogStatus{.hasLoadError = true, .isEmpty = false} << 5 << BrowseContent::loadError;
    QTest::newRow("grid") << CatalogStatus{.isEmpty = false} << 5 << BrowseContent::grid;
    QTest::newRow("reloading keeps the grid") << CatalogStatus{.isLoading = true, .isEmpty = false} << 5
                                              << BrowseContent::grid;
    // A loaded catalog with zero matches selects the empty state.
    QTest::newRow("nothing matches") << CatalogStatus{.isEmpty = false} << 0 << BrowseContent::empty;
}

void StoreListsTest::browseContent()
{
    QFETCH(CatalogStatus, status);
    QFETCH(int, filtered);
    QTEST(BrowseGrid::content(status, filtered), "content");
}

QTEST_GUILESS_MAIN(StoreListsTest)
#include "StoreListsTest.moc"
