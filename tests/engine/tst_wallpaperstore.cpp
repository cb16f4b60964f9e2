/*
 * Runs the wallpaper index code on property-list trees in memory and on real files. IndexFixture
 * builds the trees from XML, and WallpaperStore's static helpers walk, rewrite and read them back.
 * WallpaperConfiguration encodes and decodes configuration blobs, and store instances read and
 * write an Index.plist in a temporary folder. Each data-driven slot pairs a _data function, which
 * adds columns and rows, with a body that fetches them, so a new case needs only a new row.
 * Expected strings are compared with IndexFixture::render's compact text, which prints the blob
 * passed as its second argument as <blob>.
 */
#include "IndexFixture.h"
#include "StoreFileError.h"
#include "TestSupport.h"
#include "WallpaperConfiguration.h"
#include "WallpaperError.h"
#include "WallpaperStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// The path holds a space, so its encoded form inside a blob carries %20, as
// encodesConfigurationBlob checks.
const QUrl image = QUrl::fromLocalFile(QStringLiteral("/home/user/Pictures/Dune Sea.jpg"));
// A fixed UTC instant with milliseconds; rewritten nodes get it as LastSet, and render shows it to
// the millisecond.
const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7, 89), QTimeZone::utc());

// Wraps a body in the XML declaration and plist element, so rows give only the root value; the
// body is not checked here, and each caller verifies the parsed tree is non-null.
QByteArray plistXml(const QByteArray &body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)" + body + "</plist>";
}


}

// QTest runs the private slots in declaration order and feeds each X_data table to the slot X, one
// call per row.
class WallpaperStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void recognisesKnownRoots_data();
    void recognisesKnownRoots();
    void walksEveryDesktopNode_data();
    void walksEveryDesktopNode();
    void rewritesOneDesktopNode_data();
    void rewritesOneDesktopNode();
    void reportsUnreadableNodesAsAbsent();
    void decodesConfigurationBlobs_data();
    void decodesConfigurationBlobs();
    void encodesConfigurationBlob();
    void readRefusesBadFiles_data();
    void readRefusesBadFiles();
    void roundTripKeepsEverythingElse();
    void writeFailureLeavesIndexInPlace();
    void textThatCannotBeWrittenBackIsRefused_data();
    void textThatCannotBeWrittenBackIsRefused();
    void defaultStoreIsUnderHome();
};

void WallpaperStoreTest::recognisesKnownRoots_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("keyList");

    // keyList comes out sorted whatever the file order: "Spaces" before "zz", "a" before "b". The
    // last row shows key matching is case-sensitive.
    QTest::newRow("only SystemDefault") << plistXml("<dict><key>SystemDefault</key><dict/></dict>") << true
                                        << R"(["SystemDefault"])";
    QTest::newRow("known beside unknown") << plistXml("<dict><key>zz</key><true/><key>Spaces</key><dict/></dict>")
                                          << true << R"(["Spaces", "zz"])";
    QTest::newRow("unknown keys sorted") << plistXml("<dict><key>b</key><true/><key>a</key><true/></dict>") << false
                                         << R"(["a", "b"])";
    QTest::newRow("empty root") << plistXml("<dict/>") << false << "[]";
    QTest::newRow("case matters") << plistXml("<dict><key>displays</key><true/></dict>") << false
                                  << R"(["displays"])";
}

void WallpaperStoreTest::recognisesKnownRoots()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, known);
    QFETCH(QString, keyList);

    // A null tree means the XML did not parse; QVERIFY ends the row there instead of passing null
    // to the store helpers.
    const PlistPtr root = IndexFixture::fromXml(xml);
    QVERIFY(root);
    QCOMPARE(WallpaperStore::looksLikeKnownStore(root.get()), known);
    QCOMPARE(WallpaperStore::keyList(WallpaperStore::rootKeys(root.get())), keyList);
}

void WallpaperStoreTest::walksEveryDesktopNode_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("count");

    // The rows show the walk descends through dictionaries and arrays and skips non-container
    // array entries. It never enters an Idle value, never looks inside a Desktop node it has
    // found, and neither counts nor enters a Desktop value that is not a dictionary.
    QTest::newRow("no Desktop anywhere") << plistXml("<dict><key>Displays</key><dict><key>x</key><dict/></dict></dict>")
                                         << 0;
    QTest::newRow("in nested dictionaries")
        << plistXml("<dict><key>Displays</key><dict><key>A</key><dict><key>Desktop</key><dict/></dict>"
                    "<key>B</key><dict><key>Desktop</key><dict/></dict></dict></dict>")
        << 2;
    QTest::newRow("in a list of displays")
        << plistXml("<dict><key>Spaces</key><dict><key>S</key><dict><key>Displays</key><array>"
                    "<dict><key>Desktop</key><dict/></dict><string>x</string><dict><key>Desktop</key><dict/></dict>"
                    "</array></dict></dict></dict>")
        << 2;
    // Only SystemDefault's own Desktop counts: Idle holds one directly and one inside an array,
    // and neither is reached, so the count is 1.
    QTest::newRow("never below Idle")
        << plistXml("<dict><key>SystemDefault</key><dict><key>Desktop</key><dict/><key>Idle</key><dict>"
                    "<key>Desktop</key><dict/><key>More</key><array><dict><key>Desktop</key><dict/></dict></array>"
                    "</dict></dict></dict>")
        << 1;
    // The Desktop here is an array, so it is not counted, and the dictionary Desktop inside it is
    // not reached either.
    QTest::newRow("Desktop that is no dictionary")
        << plistXml("<dict><key>SystemDefault</key><dict><key>Desktop</key><array><dict><key>Desktop</key><dict/>"
                    "</dict></array></dict></dict>")
        << 0;
    QTest::newRow("never inside a Desktop node")
        << plistXml("<dict><key>SystemDefault</key><dict><key>Desktop</key><dict><key>Inner</key><dict>"
                    "<key>Desktop</key><dict/></dict></dict></dict></dict>")
        << 1;
    // A Desktop key on the root itself counts, so the walk examines the root's own keys, not only
    // those of its children.
    QTest::newRow("at the root") << plistXml("<dict><key>Desktop</key><dict/><key>Spaces</key><dict/></dict>") << 1;
}

void WallpaperStoreTest::walksEveryDesktopNode()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, count);

    const PlistPtr root = IndexFixture::fromXml(xml);
    QVERIFY(root);
    // rewriteAllDesktops returns how many nodes it rewrote; the checks below confirm the reading
    // side finds the same nodes.
    QCOMPARE(WallpaperStore::rewriteAllDesktops(image, root.get(), now), count);

    // desktopImageURLs yields one entry per Desktop node, so its size equals the rewrite count,
    // and every entry must now decode to the image.
    const QList<std::optional<QUrl>> urls = WallpaperStore::desktopImageURLs(root.get());
    QCOMPARE(urls.size(), count);
    for (const std::optional<QUrl> &url : urls)
        QCOMPARE(url, std::optional<QUrl>(image));
    // Each rewritten node gains one "$null"; a node that must stay untouched gains none.
    QCOMPARE(IndexFixture::render(root.get()).count(QStringLiteral("\"$null\"")), count);
    // anyDesktopImageURL gives a readable URL when one exists and nothing when the tree has no
    // Desktop node.
    QCOMPARE(WallpaperStore::anyDesktopImageURL(root.get()), count > 0 ? std::optional<QUrl>(image) : std::nullopt);
}

void WallpaperStoreTest::rewritesOneDesktopNode_data()
{
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<QString>("expected");

    // The rendered form of a freshly made choice: Configuration, then Provider, then Files. render
    // prints the encoded image blob it is given as <blob>.
    const QString choice = QString::fromUtf8(R"({Configuration:<blob>,Provider:"com.apple.wallpaper.choice.image",Files:[]})");
    // LastSet carries the fixed instant and comes last when the node had none before.
    const QString lastSet = QStringLiteral("LastSet:@2026-03-04T05:06:07.089Z");

    // Key order is kept: existing keys stay in place, replaced values keep their slot, and new
    // keys such as Content, Shuffle and LastSet are appended.
    QTest::newRow("without Content") << QByteArray("<dict><key>Keep</key><string>k</string></dict>")
                                     << R"({Keep:"k",Content:{Choices:[)" + choice + R"(],Shuffle:"$null"},)" + lastSet
            + "}";
    // A Content that is not a dictionary is replaced in its own slot, still ahead of Keep.
    QTest::newRow("Content of another type")
        << QByteArray("<dict><key>Content</key><string>x</string><key>Keep</key><true/></dict>")
        << R"({Content:{Choices:[)" + choice + R"(],Shuffle:"$null"},Keep:true,)" + lastSet + "}";
    // An empty Choices array gets exactly one new choice.
    QTest::newRow("empty Choices") << QByteArray("<dict><key>Content</key><dict><key>Choices</key><array/></dict></dict>")
                                   << R"({Content:{Choices:[)" + choice + R"(],Shuffle:"$null"},)" + lastSet + "}";
    // A Choices that is not an array is replaced; the unrelated Other key survives, and Shuffle is
    // appended after it.
    QTest::newRow("Choices of another type")
        << QByteArray("<dict><key>Content</key><dict><key>Choices</key><string>x</string><key>Other</key>"
                      "<integer>1</integer></dict></dict>")
        << R"({Content:{Choices:[)" + choice + R"(],Other:1,Shuffle:"$null"},)" + lastSet + "}";
    // When Choices already has entries, no new one is added. Each dictionary entry has Provider,
    // Configuration and Files overwritten in place while its own extra keys stay. The string entry
    // is left alone, and the empty dictionary gains the three keys in a new choice's order.
    // LastSet and Shuffle are overwritten where they stand.
    QTest::newRow("every dictionary choice, strangers kept")
        << QByteArray("<dict><key>LastSet</key><date>2020-01-01T00:00:00Z</date><key>Content</key><dict>"
                      "<key>Shuffle</key><true/><key>Choices</key><array>"
                      "<dict><key>Provider</key><string>com.example.dynamic</string><key>Extra</key><string>e</string>"
                      "<key>Configuration</key><data>AAEC</data><key>Files</key><array><string>f</string></array></dict>"
                      "<string>stranger</string><dict/></array></dict></dict>")
        << R"({LastSet:@2026-03-04T05:06:07.089Z,Content:{Shuffle:"$null",Choices:[)"
               R"({Provider:"com.apple.wallpaper.choice.image",Extra:"e",Configuration:<blob>,Files:[]},"stranger",)"
            + choice + "]}}";
}

void WallpaperStoreTest::rewritesOneDesktopNode()
{
    QFETCH(QByteArray, desktop);
    QFETCH(QString, expected);

    // Placing the row's value under SystemDefault gives the walk exactly one Desktop node to find.
    const PlistPtr root = IndexFixture::fromXml(plistXml("<dict><key>SystemDefault</key><dict><key>Desktop</key>"
                                                         + desktop + "</dict></dict>"));
    QVERIFY(root);
    QCOMPARE(WallpaperStore::rewriteAllDesktops(image, root.get(), now), 1);
    // Plist::item looks a key up with an expected type; the node is fetched from root because the
    // rewrite works in place.
    plist_t node = Plist::item(Plist::item(root.get(), "SystemDefault", PLIST_DICT), "Desktop", PLIST_DICT);
    QCOMPARE(IndexFixture::render(node, WallpaperConfiguration::encode(image)), expected);
}

void WallpaperStoreTest::reportsUnreadableNodesAsAbsent()
{
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/other.png"));
    const QByteArray blob = WallpaperConfiguration::encode(other).toBase64();
    // Four displays: a Desktop without Content, one whose only choice is a string, one whose
    // Configuration is not a property list, and one readable. Each unreadable node yields an empty
    // entry, not an error.
    const PlistPtr root = IndexFixture::fromXml(plistXml(
        "<dict><key>Displays</key><array>"
        "<dict><key>Desktop</key><dict/></dict>"
        "<dict><key>Desktop</key><dict><key>Content</key><dict><key>Choices</key><array><string>x</string>"
        "</array></dict></dict></dict>"
        "<dict><key>Desktop</key><dict><key>Content</key><dict><key>Choices</key><array><dict>"
        "<key>Configuration</key><data>" + QByteArray("garbage").toBase64() + "</data></dict></array></dict></dict></dict>"
        "<dict><key>Desktop</key><dict><key>Content</key><dict><key>Choices</key><array><dict>"
        "<key>Configuration</key><data>" + blob + "</data></dict></array></dict></dict></dict>"
        "</array></dict>"));
    QVERIFY(root);
    const QList<std::optional<QUrl>> expected{std::nullopt, std::nullopt, std::nullopt, other};
    QCOMPARE(WallpaperStore::desktopImageURLs(root.get()), expected);
    // anyDesktopImageURL skips the empty entries and returns the one URL, although it comes last.
    QCOMPARE(WallpaperStore::anyDesktopImageURL(root.get()), std::optional<QUrl>(other));
}

void WallpaperStoreTest::decodesConfigurationBlobs_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<std::optional<QUrl>>("url");

    const auto xmlBlob = [](const QByteArray &body) { return plistXml(body); };
    // The escaped space makes the comparison fail unless the escaping survives decoding.
    const QUrl file(QStringLiteral("file:///tmp/a%20b.jpg"));

    QTest::newRow("own encoding") << WallpaperConfiguration::encode(file) << std::optional<QUrl>(file);
    // Decoding needs only a root dictionary whose url dictionary holds a non-empty relative string
    // that parses as a URL. The type is ignored, and the XML form is read as well as binary.
    QTest::newRow("other type, XML format")
        << xmlBlob("<dict><key>type</key><string>dynamic</string><key>url</key><dict><key>relative</key>"
                   "<string>file:///tmp/a%20b.jpg</string></dict></dict>")
        << std::optional<QUrl>(file);
    QTest::newRow("relative is a number")
        << xmlBlob("<dict><key>url</key><dict><key>relative</key><integer>3</integer></dict></dict>")
        << std::optional<QUrl>();
    QTest::newRow("url missing") << xmlBlob("<dict><key>type</key><string>imageFile</string></dict>")
                                 << std::optional<QUrl>();
    QTest::newRow("url not a dictionary") << xmlBlob("<dict><key>url</key><string>file:///x</string></dict>")
                                          << std::optional<QUrl>();
    QTest::newRow("root not a dictionary") << xmlBlob("<array/>") << std::optional<QUrl>();
    // The space in the host and the bad percent escape make URL parsing fail, so no URL is
    // returned.
    QTest::newRow("not a URL")
        << xmlBlob("<dict><key>url</key><dict><key>relative</key><string>http://exa mple.com/%zz</string></dict></dict>")
        << std::optional<QUrl>();
    QTest::newRow("empty relative")
        << xmlBlob("<dict><key>url</key><dict><key>relative</key><string></string></dict></dict>")
        << std::optional<QUrl>();
    // A binary list may hold a NUL byte inside a string, which libplist's copying getter aborts on.
    QFile nulInRelative(QFINDTESTDATA("data/configuration-nul-in-relative.bplist"));
    nulInRelative.open(QIODevice::ReadOnly);
    QTest::newRow("NUL in relative") << nulInRelative.readAll() << std::optional<QUrl>();
    // Begins like a binary property list but is not one; decoding gives no URL instead of
    // throwing.
    QTest::newRow("garbage") << QByteArray("bplist00garbage") << std::optional<QUrl>();
    QTest::newRow("empty") << QByteArray() << std::optional<QUrl>();
}

void WallpaperStoreTest::decodesConfigurationBlobs()
{
    QFETCH(QByteArray, blob);
    QFETCH(std::optional<QUrl>, url);

    QCOMPARE(WallpaperConfiguration::decodeImageFileURL(blob), url);
}

void WallpaperStoreTest::encodesConfigurationBlob()
{
    const QByteArray blob = WallpaperConfiguration::encode(image);
    // The encoder produces the binary format, recognisable by its bplist00 header.
    QVERIFY(blob.startsWith("bplist00"));
    const PlistPtr root = Plist::fromData(blob);
    // The URL is stored in its encoded form, so the space in the file name appears as %20.
    const QString expected = QString::fromUtf8(R"({type:"imageFile",url:{relative:"file:///home/user/Pictures/Dune%20Sea.jpg"}})");
    QCOMPARE(IndexFixture::render(root.get()), expected);
}

void WallpaperStoreTest::readRefusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("description");

    // An empty contents cell means no file is written, which also decides the expected exists()
    // result. %1 is replaced by the store's path before comparing.
    QTest::newRow("missing") << QByteArray() << "Wallpaper store not found at %1";
    QTest::newRow("not a property list") << QByteArray("hello") << "%1: not a property list";
    QTest::newRow("root is an array") << plistXml("<array><dict/></array>")
                                      << "Unexpected wallpaper store format: root is not a dictionary";
}

void WallpaperStoreTest::readRefusesBadFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, description);

    QTemporaryDir dir;
    const WallpaperStore store(dir.filePath(QStringLiteral("Index.plist")));
    if (!contents.isEmpty())
        TestSupport::writeAll(store.indexURL(), contents);
    QCOMPARE(store.exists(), !contents.isEmpty());
    try {
        // read() reports every refusal by throwing, so reaching QFAIL means the file was accepted.
        store.read();
        QFAIL("read() accepted the file");
    } catch (const std::exception &error) {
        QCOMPARE(QString::fromUtf8(error.what()), description.replace(QStringLiteral("%1"), store.indexURL()));
    }
}

void WallpaperStoreTest::roundTripKeepsEverythingElse()
{
    QTemporaryDir dir;
    const WallpaperStore store(dir.filePath(QStringLiteral("Index.plist")));
    // The fixture builds an index, and an extra root key holds values the store has no use for, so
    // the test can show they survive a rewrite.
    PlistPtr original = IndexFixture::makeIndex(2, 3, QUrl::fromLocalFile(QStringLiteral("/old.png")));
    Plist::setItem(original.get(), "Unknown", IndexFixture::passThroughValues());
    // Any format is read.
    TestSupport::writeAll(store.indexURL(), plistXml("<dict><key>Spaces</key><dict/></dict>"));
    // An XML file is read as well; only write decides the output format.
    QCOMPARE(WallpaperStore::rootKeys(store.read().get()), QStringList{QStringLiteral("Spaces")});
    TestSupport::writeAll(store.indexURL(), Plist::toBinary(original.get()));

    PlistPtr root = store.read();
    // plist_copy takes a deep copy before the rewrite changes root in place, giving the baseline
    // for the comparisons below.
    const PlistPtr expected(plist_copy(root.get()));
    QCOMPARE(WallpaperStore::rewriteAllDesktops(image, root.get(), now), IndexFixture::desktopCount(2, 3));
    store.write(root.get());

    QFile file(store.indexURL());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // write produces binary output whatever format was read.
    QVERIFY(file.readAll().startsWith("bplist00"));
    const PlistPtr reread = store.read();
    // The rewrite touched Desktop nodes only: their siblings, the Idle twins, are as they were.
    plist_t before = Plist::item(expected.get(), "SystemDefault", PLIST_DICT);
    plist_t after = Plist::item(reread.get(), "SystemDefault", PLIST_DICT);
    QCOMPARE(IndexFixture::renderExactly(Plist::item(after, "Idle", PLIST_DICT)),
             IndexFixture::renderExactly(Plist::item(before, "Idle", PLIST_DICT)));
    // section(u',', -1) takes the text after the last comma, showing Type is still SystemDefault's
    // last key after the rewrite.
    QCOMPARE(IndexFixture::render(after).section(u',', -1), QStringLiteral("Type:\"individual\"}"));
    QCOMPARE(WallpaperStore::rootKeys(reread.get()), WallpaperStore::rootKeys(expected.get()));
    // render shows both 64-bit integers in unsigned form and the date only to the millisecond; the
    // exact rendering below covers finer detail.
    const QString unknown = QString::fromUtf8(R"({big:18446744073709551600,negative:18446744073709551611,real:2.5,)"
                                              R"(flag:true,blob:<7 bytes>,nested:[[{zeta:"z",alpha:"a"}]],)"
                                              R"(when:@2023-07-29T17:47:58.988Z})");
    QCOMPARE(IndexFixture::render(Plist::item(reread.get(), "Unknown", PLIST_DICT)), unknown);
    // The date keeps its microseconds.
    QCOMPARE(IndexFixture::renderExactly(Plist::item(reread.get(), "Unknown", PLIST_DICT)),
             IndexFixture::renderExactly(Plist::item(original.get(), "Unknown", PLIST_DICT)));
    // Above 2^63 stays unsigned only as a 16-byte integer.
    QVERIFY(Plist::toBinary(reread.get()).contains(QByteArray::fromHex("140000000000000000fffffffffffffff0")));
}

void WallpaperStoreTest::writeFailureLeavesIndexInPlace()
{
    QTemporaryDir dir;
    // The parent folder does not exist; write must throw and must neither create it nor leave a
    // file behind.
    const WallpaperStore missingFolder(dir.filePath(QStringLiteral("nowhere/Index.plist")));
    const PlistPtr root = IndexFixture::makeIndex(1, 1, image);
    QVERIFY_THROWS_EXCEPTION(StoreFileError, missingFolder.write(root.get()));
    QVERIFY(!missingFolder.exists());
}

void WallpaperStoreTest::textThatCannotBeWrittenBackIsRefused_data()
{
    // Indexes whose text libplist reads but cannot write back: it would write a list it cannot
    // read (binary key not UTF-8), turn a key into "Desktop" (XML key not UTF-8), or abort the
    // app on reading the key (NUL in a binary key).
    QTest::addColumn<QString>("file");
    QTest::newRow("binary key not UTF-8") << "data/index-key-not-utf8.bplist";
    QTest::newRow("XML key not UTF-8") << "data/index-key-not-utf8.xml";
    QTest::newRow("NUL in a binary key") << "data/index-nul-in-key.bplist";
}

void WallpaperStoreTest::textThatCannotBeWrittenBackIsRefused()
{
    QFETCH(QString, file);
    QFile crafted(QFINDTESTDATA(file));
    QVERIFY(crafted.open(QIODevice::ReadOnly));
    const QByteArray original = crafted.readAll();
    QTemporaryDir dir;
    const WallpaperStore store(dir.filePath(QStringLiteral("Index.plist")));
    // The crafted bytes become the store's index file unchanged, so read sees exactly what the
    // data file holds.
    TestSupport::writeAll(store.indexURL(), original);

    try {
        store.read();
        QFAIL("read() accepted the index");
    } catch (const WallpaperError &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Unexpected wallpaper store format: text that is not UTF-8"));
    }
    // What the index's text would be written as is refused too, should a tree hold it.
    const PlistPtr root = Plist::fromData(original);
    QVERIFY_THROWS_EXCEPTION(StoreFileError, store.write(root.get()));
    QFile index(store.indexURL());
    QVERIFY(index.open(QIODevice::ReadOnly));
    // The file written earlier is byte-for-byte unchanged after the refused write.
    QCOMPARE(index.readAll(), original);
}

void WallpaperStoreTest::defaultStoreIsUnderHome()
{
    QTemporaryDir home;
    // qputenv changes HOME for the whole process; defaultStore builds its path under it, so the
    // expected path is known.
    qputenv("HOME", home.path().toUtf8());
    QCOMPARE(WallpaperStore::defaultStore().indexURL(),
             home.path() + QStringLiteral("/Library/Application Support/com.apple.wallpaper/Store/Index.plist"));
}

// Runs the slots with a core application only, since nothing needs a display. The moc include
// provides what Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(WallpaperStoreTest)
#include "tst_wallpaperstore.moc"
