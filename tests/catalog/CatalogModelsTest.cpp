/*
 * Tests the card list models for wallpapers and packs and the views built on them: the browse
 * grid, the discover sections, the library lists and the pack members. Most tests build a Catalog
 * fixture of six wallpapers and two packs, change state through the models' setters, and use
 * ModelSignals to check which signals fire. A change that alters one row's state must send a
 * single dataChanged for that row, listing exactly the roles that changed, and never a reset,
 * re-layout, insert or remove. Where many changes are applied in a row, QAbstractItemModelTester
 * watches every model to catch signals that disagree with the data.
 */
#include "BrowseModel.h"
#include "CatalogModels.h"
#include "DiscoverSections.h"
#include "LibraryModels.h"
#include "PackMembersModel.h"

#include "../viewmodels/CatalogFixtures.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

using Roles = QList<int>;

// "w1" … "w6"; w2 and w5 on sale at 99 below the default 199.
QList<Wallpaper> catalogWallpapers()
{
    QList<Wallpaper> list;
    // w3 is the only wallpaper given a title, the one the case-insensitive search for "DUNES" in
    // browseGrids must find.
    for (int i = 1; i <= 6; ++i)
        list << wallpaper(QStringLiteral("w%1").arg(i), i == 2 || i == 5 ? std::optional<qint64>(99) : std::nullopt,
                          i == 3 ? QStringLiteral("Dunes at Dawn") : QString());
    return list;
}

// Only kind and id are set; every other field keeps its default.
CartItem cartLine(PurchaseKind kind, const QString &id)
{
    CartItem line;
    line.kind = kind;
    line.id = id;
    return line;
}

// The predicate passed to CatalogModels is true for p2 only, which cardsReadAsTheCardModelDecides
// reads back as p2 being locked and subscriber-only.
struct Catalog {
    CatalogModels models{[](const Pack &pack) { return pack.id == QLatin1String("p2"); }};

    Catalog()
    {
        // With a default of 199, w2 and w5 at 99 sit below it and count as deals.
        models.wallpapers()->setDefaultPriceCents(199);
        models.wallpapers()->setWallpapers(catalogWallpapers());
        models.packs()->setDefaultPriceCents(499);
        models.packs()->setPacks({pack(QStringLiteral("p1")), pack(QStringLiteral("p2"))});
        // Only p1 has members known, two of them; p2 has none until oneChangeTouchesOneRow gives
        // it some.
        models.packs()->setMembers({{QStringLiteral("p1"), {QStringLiteral("w1"), QStringLiteral("w2")}}});
    }
};

// Every signal a model sends, to tell a row's change from a reset or a re-layout.
struct ModelSignals {
    QSignalSpy dataChanged;
    QSignalSpy reset;
    QSignalSpy layout;
    QSignalSpy inserted;
    QSignalSpy removed;

    explicit ModelSignals(QAbstractItemModel *model)
        : dataChanged(model, &QAbstractItemModel::dataChanged)
        , reset(model, &QAbstractItemModel::modelReset)
        , layout(model, &QAbstractItemModel::layoutChanged)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
    {
    }

    // True when no structural signal came; it does not require any dataChanged, so tests count
    // those separately.
    bool onlyDataChanged() const { return reset.isEmpty() && layout.isEmpty() && inserted.isEmpty() && removed.isEmpty(); }
};

// "n1" … "nN" at the default price, after the fixture's.
QList<Wallpaper> moreWallpapers(int count)
{
    QList<Wallpaper> list;
    for (int i = 1; i <= count; ++i)
        list << wallpaper(QStringLiteral("n%1").arg(i));
    return list;
}

// Reads IdRole from column 0 row by row, so it works on proxies and section models as well as on
// the card models themselves.
QStringList ids(const QAbstractItemModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row, 0).data(CardListModel::IdRole).toString();
    return list;
}

}

class CatalogModelsTest : public QObject
{
    Q_OBJECT

private slots:
    void cardsReadAsTheCardModelDecides();
    void oneChangeTouchesOneRow_data();
    void oneChangeTouchesOneRow();
    void membershipChangesEveryRowWithoutAReset();
    void unchangedStateSendsNothing();
    void proxiesForwardTheRowThatChanged();
    void modelsStayConsistentThroughChanges();
    void browseGrids_data();
    void browseGrids();
    void browseContentFollowsTheCatalogState();
    void discoverSections();
    void featuredFallsBackWhenTheDealsEnd();
    void libraryListsTheOwnedNewestFirst();
    void packMembersInPackOrder();
};

void CatalogModelsTest::cardsReadAsTheCardModelDecides()
{
    Catalog catalog;
    auto *wallpapers = catalog.models.wallpapers();
    auto *packs = catalog.models.packs();
    QCOMPARE(wallpapers->rowCount(), 6);
    // Row 1 holds w2, one of the two wallpapers on sale.
    const QModelIndex onSale = wallpapers->index(1);
    QCOMPARE(onSale.data(CardListModel::KindRole).toString(), QStringLiteral("wallpaper"));
    // The price reads from cents: 99 becomes $0.99 and the default 199 becomes $1.99.
    QCOMPARE(onSale.data(CardListModel::AccessibleNameRole).toString(),
             QStringLiteral("Wallpaper w2, On sale, $0.99, normally $1.99"));
    QCOMPARE(onSale.data(CardListModel::PriceRole).toMap().value(QStringLiteral("defaultCents")).toLongLong(), 199);
    QCOMPARE(onSale.data(CardListModel::ItemRole).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("w2"));
    // A wallpaper with no download in progress answers an invalid QVariant, not 0.
    QVERIFY(!onSale.data(CardListModel::DownloadProgressRole).isValid());
    // p1 has two members known; p2 has none, so its subtitle is empty rather than "0 wallpapers".
    QCOMPARE(packs->index(0).data(CardListModel::SubtitleRole).toString(), QStringLiteral("2 wallpapers"));
    QCOMPARE(packs->index(1).data(CardListModel::SubtitleRole).toString(), QString());
    QVERIFY(packs->index(1).data(CardListModel::LockedRole).toBool());
    QCOMPARE(packs->index(1).data(CardListModel::AccessibleNameRole).toString(),
             QStringLiteral("Pack p2, Subscribers only this month"));
}

void CatalogModelsTest::oneChangeTouchesOneRow_data()
{
    // Each row gives a change, the model it targets, the one row it must touch, the exact roles
    // dataChanged must list, and one role with the value it must read afterwards.
    QTest::addColumn<std::function<void(CatalogModels &)>>("change");
    QTest::addColumn<bool>("ofPacks");
    QTest::addColumn<int>("row");
    QTest::addColumn<Roles>("roles");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");

    const QSet<QString> bought{QStringLiteral("w4")};
    // w4 sits at row 3; owning it also changes its subscription flag and its accessible name.
    QTest::newRow("one wallpaper bought")
        << std::function([bought](CatalogModels &m) { m.wallpapers()->setOwned(bought); }) << false << 3
        << Roles{CardListModel::OwnedRole, CardListModel::IncludedWithSubscriptionRole, CardListModel::AccessibleNameRole}
        << int(CardListModel::AccessibleNameRole) << QVariant(QStringLiteral("Wallpaper w4, Owned"));
    QTest::newRow("one wallpaper added to the cart")
        << std::function([](CatalogModels &m) {
               // The line with kind pack and id w1 must not mark wallpaper w1, so only w5 at row 4
               // changes.
               m.wallpapers()->setCart({cartLine(PurchaseKind::pack, QStringLiteral("w1")),
                                        cartLine(PurchaseKind::wallpaper, QStringLiteral("w5"))});
           })
        << false << 4 << Roles{CardListModel::InCartRole} << int(CardListModel::InCartRole) << QVariant(true);
    QTest::newRow("one pack added to the cart")
        << std::function([](CatalogModels &m) { m.packs()->setCart({cartLine(PurchaseKind::pack, QStringLiteral("p2"))}); })
        << true << 1 << Roles{CardListModel::InCartRole} << int(CardListModel::InCartRole) << QVariant(true);
    // w6 at row 5 gets a quarter of its download; the model hands the progress back unchanged.
    QTest::newRow("one wallpaper downloading")
        << std::function([](CatalogModels &m) { m.wallpapers()->setDownloadProgress({{QStringLiteral("w6"), 0.25}}); })
        << false << 5 << Roles{CardListModel::DownloadProgressRole} << int(CardListModel::DownloadProgressRole)
        << QVariant(0.25);
    // Locking w1 changes its accessible name along with LockedRole.
    QTest::newRow("one wallpaper made members-only")
        << std::function([](CatalogModels &m) { m.wallpapers()->setSubscriberOnly({QStringLiteral("w1")}); })
        << false << 0 << Roles{CardListModel::LockedRole, CardListModel::AccessibleNameRole}
        << int(CardListModel::LockedRole) << QVariant(true);
    QTest::newRow("one pack's members known")
        << std::function([](CatalogModels &m) {
               // p1's members are passed again unchanged, so only p2 at row 1 changes, and one
               // member gives the singular "1 wallpaper".
               m.packs()->setMembers({{QStringLiteral("p1"), {QStringLiteral("w1"), QStringLiteral("w2")}},
                                      {QStringLiteral("p2"), {QStringLiteral("w3")}}});
           })
        << true << 1 << Roles{CardListModel::SubtitleRole, CardListModel::AccessibleNameRole}
        << int(CardListModel::SubtitleRole) << QVariant(QStringLiteral("1 wallpaper"));
}

void CatalogModelsTest::oneChangeTouchesOneRow()
{
    QFETCH(std::function<void(CatalogModels &)>, change);
    QFETCH(bool, ofPacks);
    QFETCH(int, row);
    QFETCH(Roles, roles);
    QFETCH(int, role);
    QFETCH(QVariant, value);

    Catalog catalog;
    // The cast gives both branches of the conditional the common type CardListModel*.
    CardListModel *model = ofPacks ? static_cast<CardListModel *>(catalog.models.packs()) : catalog.models.wallpapers();
    // The spies attach after the fixture is built, so only the signals of the change itself are
    // counted.
    ModelSignals sent(model);
    change(catalog.models);

    QVERIFY(sent.onlyDataChanged());
    QCOMPARE(sent.dataChanged.size(), 1);
    // A dataChanged carries top-left, bottom-right and roles; both corners must sit on the one
    // expected row.
    QCOMPARE(sent.dataChanged[0][0].toModelIndex().row(), row);
    QCOMPARE(sent.dataChanged[0][1].toModelIndex().row(), row);
    QCOMPARE(sent.dataChanged[0][2].value<Roles>(), roles);
    QCOMPARE(model->index(row).data(role), value);
}

// A membership change alters every row, and must arrive as one dataChanged over rows 0 to 5 rather
// than a reset.
void CatalogModelsTest::membershipChangesEveryRowWithoutAReset()
{
    Catalog catalog;
    auto *wallpapers = catalog.models.wallpapers();
    wallpapers->setOwned({QStringLiteral("w1")});
    ModelSignals sent(wallpapers);
    wallpapers->setMembership(Membership::active);

    QVERIFY(sent.onlyDataChanged());
    QCOMPARE(sent.dataChanged.size(), 1);
    QCOMPARE(sent.dataChanged[0][0].toModelIndex().row(), 0);
    QCOMPARE(sent.dataChanged[0][1].toModelIndex().row(), 5);
    // An owned wallpaper is not shown as included with the subscription, while w2, not owned, is.
    QVERIFY(!wallpapers->index(0).data(CardListModel::IncludedWithSubscriptionRole).toBool());
    QCOMPARE(wallpapers->index(1).data(CardListModel::AccessibleNameRole).toString(),
             QStringLiteral("Wallpaper w2, Included with subscription"));
}

void CatalogModelsTest::unchangedStateSendsNothing()
{
    Catalog catalog;
    auto *wallpapers = catalog.models.wallpapers();
    wallpapers->setOwned({QStringLiteral("w1")});
    wallpapers->setDownloadProgress({{QStringLiteral("w2"), 0.5}});
    wallpapers->setCart({cartLine(PurchaseKind::wallpaper, QStringLiteral("w3"))});
    ModelSignals sent(wallpapers);
    // A sync, a cart save or a progress tick that changes nothing for these rows.
    wallpapers->setOwned({QStringLiteral("w1"), QStringLiteral("not-in-catalog")});
    wallpapers->setDownloadProgress({{QStringLiteral("w2"), 0.5}});
    wallpapers->setCart({cartLine(PurchaseKind::wallpaper, QStringLiteral("w3"))});
    // No membership and a default of 199 are already the fixture's state, as the zero count below
    // requires.
    wallpapers->setMembership(Membership::none);
    wallpapers->setDefaultPriceCents(199);
    QVERIFY(sent.onlyDataChanged());
    QCOMPARE(sent.dataChanged.size(), 0);

    // Clearing the progress changes w2's row, so exactly one signal follows and its progress reads
    // invalid again.
    wallpapers->setDownloadProgress({});
    QCOMPARE(sent.dataChanged.size(), 1);
    QVERIFY(!wallpapers->index(1).data(CardListModel::DownloadProgressRole).isValid());
}

void CatalogModelsTest::proxiesForwardTheRowThatChanged()
{
    Catalog catalog;
    BrowseModel deals;
    deals.setFilterName(QStringLiteral("deals"));
    deals.setCatalog(&catalog.models);
    // Only w2 and w5 are on sale, so the deals filter shows them at proxy rows 0 and 1.
    QCOMPARE(ids(deals), (QStringList{QStringLiteral("w2"), QStringLiteral("w5")}));
    ModelSignals sent(&deals);
    // w5 is source row 4 but proxy row 1; the proxy must forward the change under its own row
    // number.
    catalog.models.wallpapers()->setOwned({QStringLiteral("w5")});

    QVERIFY(sent.onlyDataChanged());
    QCOMPARE(sent.dataChanged.size(), 1);
    QCOMPARE(sent.dataChanged[0][0].toModelIndex().row(), 1);
    QVERIFY(deals.index(1, 0).data(CardListModel::OwnedRole).toBool());
}

void CatalogModelsTest::modelsStayConsistentThroughChanges()
{
    Catalog catalog;
    BrowseModel browse;
    browse.setCatalog(&catalog.models);
    DiscoverSections discover;
    discover.setCatalog(&catalog.models);
    LibraryModels library;
    library.setCatalog(&catalog.models);
    PackMembersModel members;
    members.setCatalog(&catalog.models);
    members.setPackId(QStringLiteral("p1"));
    // Ten models in all, each watched by a tester for the whole sequence of changes below.
    const QList<QAbstractItemModel *> models{catalog.models.wallpapers(), catalog.models.packs(), &browse,
                                             discover.featured(), discover.newArrivals(), discover.deals(),
                                             discover.packs(), library.owned(), library.recent(), &members};
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (QAbstractItemModel *model : models)
        testers.push_back(std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::QtTest));

    auto *wallpapers = catalog.models.wallpapers();
    wallpapers->setOwned({QStringLiteral("w2")});
    // Adds w1 and w6 to the owned set, which adds rows to the library's owned list while the other
    // models only change data.
    wallpapers->setOwned({QStringLiteral("w2"), QStringLiteral("w1"), QStringLiteral("w6")});
    // Reorders and replaces p1's members while the members model shows p1.
    catalog.models.packs()->setMembers({{QStringLiteral("p1"), {QStringLiteral("w6"), QStringLiteral("w1")}}});
    wallpapers->setCart({cartLine(PurchaseKind::wallpaper, QStringLiteral("w3"))});
    wallpapers->setDownloadProgress({{QStringLiteral("w2"), 0.1}});
    wallpapers->setMembership(Membership::active);
    browse.setSearch(QStringLiteral("dune"));
    browse.setFilterName(QStringLiteral("packs"));
    browse.setSearch(QString());
    browse.setFilterName(QStringLiteral("deals"));
    wallpapers->setDefaultPriceCents(99);
    // Processes pending events so any deferred updates run while the testers still watch.
    QTest::qWait(0);
    // The row count is 6 here, so this always takes the first branch and leaves the single
    // wallpaper w9 at 50 cents.
    wallpapers->setWallpapers(wallpapers->rowCount() > 0 ? QList<Wallpaper>{wallpaper(QStringLiteral("w9"), 50)}
                                                         : QList<Wallpaper>{});
    // Grows the catalog to 26 wallpapers, past the discover section limits, then empties the
    // packs.
    wallpapers->setWallpapers(catalogWallpapers() + moreWallpapers(20));
    catalog.models.packs()->setPacks({});
    QTest::qWait(0);
    wallpapers->setWallpapers({});
    // The featured section may update later than the others, so the test waits for it to empty.
    QTRY_COMPARE(discover.featured()->rowCount(), 0);
    // The testers report through QtTest, so any failure they logged shows up here.
    QVERIFY(!QTest::currentTestFailed());
}

void CatalogModelsTest::browseGrids_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("all") << "allWallpapers" << "" << QStringList{"w1", "w2", "w3", "w4", "w5", "w6"};
    // Search ignores case and matches titles: "DUNES" finds w3 by its title.
    QTest::newRow("search, any case") << "allWallpapers" << "DUNES" << QStringList{"w3"};
    QTest::newRow("deals") << "deals" << "" << QStringList{"w2", "w5"};
    // Search also matches ids, and applies within the chosen filter.
    QTest::newRow("deals searched") << "deals" << "w5" << QStringList{"w5"};
    QTest::newRow("packs") << "packs" << "" << QStringList{"p1", "p2"};
    QTest::newRow("packs searched") << "packs" << "p2" << QStringList{"p2"};
    QTest::newRow("no match") << "packs" << "zz" << QStringList{};
}

void CatalogModelsTest::browseGrids()
{
    QFETCH(QString, filter);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);

    Catalog catalog;
    BrowseModel browse;
    browse.setCatalog(&catalog.models);
    browse.setFilterName(filter);
    browse.setSearch(search);
    QCOMPARE(ids(browse), expected);
    // count follows the rows, and content is "empty" only when no row is left.
    QCOMPARE(browse.count(), expected.size());
    QCOMPARE(browse.content(), expected.isEmpty() ? QStringLiteral("empty") : QStringLiteral("grid"));
}

void CatalogModelsTest::browseContentFollowsTheCatalogState()
{
    // No pack is locked, and the catalog starts with no wallpapers and no packs.
    CatalogModels models{[](const Pack &) { return false; }};
    BrowseModel browse;
    browse.setFilterName(QStringLiteral("packs"));
    browse.setCatalog(&models);
    // The spy starts after setCatalog, so the initial state is not counted.
    QSignalSpy contentChanged(&browse, &BrowseModel::contentChanged);
    QCOMPARE(browse.title(), QStringLiteral("Packs"));
    QCOMPARE(browse.searchPrompt(), QStringLiteral("Search packs"));
    QCOMPARE(browse.content(), QStringLiteral("empty"));
    QCOMPARE(browse.emptyTitle(), QStringLiteral("No packs yet"));
    QCOMPARE(browse.emptyActionTitle(), QStringLiteral("Refresh"));

    models.setLoading(true);
    // While loading, the view asks for a skeleton even though the catalog is still empty.
    QCOMPARE(browse.content(), QStringLiteral("skeleton"));
    models.packs()->setPacks({pack(QStringLiteral("p1"))});
    models.wallpapers()->setWallpapers({wallpaper(QStringLiteral("w1"))});
    models.setLoading(false);
    QCOMPARE(browse.content(), QStringLiteral("grid"));
    models.setLoadError(QStringLiteral("offline"));
    // A load error outranks the grid even though items are now present.
    QCOMPARE(browse.content(), QStringLiteral("loadError"));
    QCOMPARE(browse.loadError(), QStringLiteral("offline"));
    QVERIFY(contentChanged.size() >= 4);

    // A search with no match switches the empty texts to "No matches", quoting the search and
    // offering no action.
    browse.setSearch(QStringLiteral("zz"));
    QCOMPARE(browse.emptyTitle(), QStringLiteral("No matches"));
    QCOMPARE(browse.emptyMessage(), QStringLiteral("No packs match “zz”."));
    QCOMPARE(browse.emptyActionTitle(), QString());
}

void CatalogModelsTest::discoverSections()
{
    Catalog catalog;
    // 26 wallpapers, more than the new-arrivals limit of 10 checked below.
    catalog.models.wallpapers()->setWallpapers(catalogWallpapers() + moreWallpapers(20));
    DiscoverSections discover;
    discover.setCatalog(&catalog.models);
    QCOMPARE(discover.content(), QStringLiteral("page"));
    // Only w2 is featured, although w5 is also on sale.
    QCOMPARE(ids(*discover.featured()), QStringList{QStringLiteral("w2")});
    QCOMPARE(discover.newArrivals()->rowCount(), 10);
    QCOMPARE(ids(*discover.deals()), (QStringList{QStringLiteral("w2"), QStringLiteral("w5")}));
    QCOMPARE(ids(*discover.packs()), (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));

    // A smaller catalog shortens the section; a larger one stops at the limit again.
    catalog.models.wallpapers()->setWallpapers(::wallpapers(3));
    // A three-wallpaper catalog shortens new arrivals to 3.
    QCOMPARE(discover.newArrivals()->rowCount(), 3);
    catalog.models.wallpapers()->setWallpapers(::wallpapers(30));
    QCOMPARE(discover.newArrivals()->rowCount(), 10);
}

void CatalogModelsTest::featuredFallsBackWhenTheDealsEnd()
{
    Catalog catalog;
    DiscoverSections discover;
    discover.setCatalog(&catalog.models);
    // The tester checks that the change of featured item keeps its signals consistent.
    QAbstractItemModelTester tester(discover.featured(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(ids(*discover.featured()), QStringList{QStringLiteral("w2")});
    // At a default of 99 nothing is below it any more: the newest wallpaper is featured.
    catalog.models.wallpapers()->setDefaultPriceCents(99);
    // The deals section empties at once; the featured section follows later, so it is polled.
    QCOMPARE(discover.deals()->rowCount(), 0);
    QTRY_COMPARE(ids(*discover.featured()), QStringList{QStringLiteral("w1")});
    catalog.models.wallpapers()->setDefaultPriceCents(199);
    QTRY_COMPARE(ids(*discover.featured()), QStringList{QStringLiteral("w2")});
}

void CatalogModelsTest::libraryListsTheOwnedNewestFirst()
{
    Catalog catalog;
    auto *wallpapers = catalog.models.wallpapers();
    // w1 to w6 and then n1 to n20, which gives catalog order.
    wallpapers->setWallpapers(catalogWallpapers() + moreWallpapers(20));
    QSet<QString> owned{QStringLiteral("w5"), QStringLiteral("w2")};
    for (int i = 1; i <= 20; ++i)
        owned.insert(QStringLiteral("n%1").arg(i));
    wallpapers->setOwned(owned);
    LibraryModels library;
    library.setCatalog(&catalog.models);
    // w2, w5 and n1 to n20 give 22 owned wallpapers.
    QCOMPARE(library.owned()->rowCount(), 22);
    // Recent follows catalog order: w1 is not owned, so w2, w5 and n1 lead.
    QCOMPARE(ids(*library.recent()).first(3), (QStringList{QStringLiteral("w2"), QStringLiteral("w5"), QStringLiteral("n1")}));
    QCOMPARE(library.recent()->rowCount(), LibraryModels::recentLimit);

    // Buying the newest wallpaper inserts one row in front; the tiles stay at their limit.
    ModelSignals sent(library.owned());
    owned.insert(QStringLiteral("w1"));
    // w1 comes first in the catalog, so owning it must insert one row at the front of the owned
    // list.
    wallpapers->setOwned(owned);
    QVERIFY(sent.reset.isEmpty() && sent.layout.isEmpty());
    QCOMPARE(sent.inserted.size(), 1);
    // rowsInserted carries parent, first and last, so the first inserted row must be 0.
    QCOMPARE(sent.inserted[0][1].toInt(), 0);
    QCOMPARE(ids(*library.recent()).first(2), (QStringList{QStringLiteral("w1"), QStringLiteral("w2")}));
    QCOMPARE(library.recent()->rowCount(), LibraryModels::recentLimit);
}

void CatalogModelsTest::packMembersInPackOrder()
{
    Catalog catalog;
    catalog.models.packs()->setMembers(
        {{QStringLiteral("p1"), {QStringLiteral("w5"), QStringLiteral("gone"), QStringLiteral("w1")}}});
    PackMembersModel members;
    members.setCatalog(&catalog.models);
    members.setPackId(QStringLiteral("p1"));
    QCOMPARE(ids(members), (QStringList{QStringLiteral("w5"), QStringLiteral("w1")}));

    ModelSignals sent(&members);
    catalog.models.wallpapers()->setOwned({QStringLiteral("w1")});
    QVERIFY(sent.onlyDataChanged());
    QCOMPARE(sent.dataChanged.size(), 1);
    // w1 is row 1 in the members model, so the change is forwarded under that row.
    QCOMPARE(sent.dataChanged[0][0].toModelIndex().row(), 1);

    // Replacing p1's members rebuilds the list in the new pack order.
    catalog.models.packs()->setMembers({{QStringLiteral("p1"), {QStringLiteral("w1"), QStringLiteral("w3")}}});
    QCOMPARE(ids(members), (QStringList{QStringLiteral("w1"), QStringLiteral("w3")}));
    // The last setMembers named only p1, so p2 has no members and the model is empty.
    members.setPackId(QStringLiteral("p2"));
    QCOMPARE(members.count(), 0);
}

QTEST_GUILESS_MAIN(CatalogModelsTest)
#include "CatalogModelsTest.moc"
