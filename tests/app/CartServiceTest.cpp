/*
 * Tests CartService, which keeps cart lines in memory and mirrors them into support/cart.json
 * under a fresh temporary folder for each test. LogCapture swaps in a message handler that records
 * the type, category and text of every line, so tests can require either silence or one critical
 * line from the app category. The helpers build CartItems whose fields all follow from kind and
 * id, and encode lists in compact JSON, whose bytes are compared directly with what the service
 * writes. Cases cover one line per kind and id, the map form used by screens, owned items, damaged
 * or special files that reset the cart, and saves that fail.
 */
#include "CartService.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// One captured log message: severity, category and text.
struct LogLine {
    QtMsgType type;
    QByteArray category;
    QString message;
};

// Records every log line written while it lives.
class LogCapture
{
public:
    // The shared list is cleared before the handler goes in, so each capture starts empty; the
    // previous handler is kept for the destructor to restore.
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&record); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QList<LogLine> lines() const { return s_lines; }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        s_lines.append({type, context.category, message});
    }

    // Static because qInstallMessageHandler takes a plain function pointer with no object, so the
    // handler can only reach shared storage.
    static inline QList<LogLine> s_lines;
    QtMessageHandler m_previous = nullptr;
};

// The single error line of the app category that matches `pattern`.
void verifyOneAppError(const QList<LogLine> &lines, const QString &pattern)
{
    // Requires exactly one line, at critical level, in the app category, whose text matches the
    // pattern; QVERIFY2 prints the actual text on a mismatch.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QCOMPARE(lines.first().category, "com.quenby.zarnova.app");
    QVERIFY2(QRegularExpression(pattern).match(lines.first().message).hasMatch(),
             qPrintable(lines.first().message));
}

// Every field follows from kind, id and price, so two calls with equal arguments compare equal;
// line(wallpaper, "A1") gives slug "a1", title "Title A1", preview "previews/A1.jpg" and 99 cents.
CartItem line(PurchaseKind kind, const QString &id, qint64 cents = 99)
{
    return {.kind = kind, .id = id, .slug = id.toLower(), .title = "Title " + id,
            .priceCents = cents, .onSale = false, .previewPath = "previews/" + id + ".jpg"};
}

QByteArray encode(const QList<CartItem> &items)
{
    QJsonArray array;
    for (const CartItem &item : items)
        array.append(item.toJson());
    // Compact form, because the tests require the service to write the file byte for byte like
    // this, with the items in list order.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty byte array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using Ref = std::pair<PurchaseKind, QString>;

}

// QTest data columns need a registered metatype, so QList<Ref> is declared here.
Q_DECLARE_METATYPE(QList<Ref>)

class CartServiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;

private slots:
    void init()
    {
        // Each test gets a new temporary folder, and the support subfolder does not exist yet, so
        // any save has to create it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath("support/cart.json");
    }

    void addKeepsOneLinePerKindAndId_data()
    {
        QTest::addColumn<QList<Ref>>("added");
        QTest::addColumn<QList<Ref>>("lines");

        const Ref wallpaper{PurchaseKind::wallpaper, "a1"};
        const Ref pack{PurchaseKind::pack, "a1"};
        const Ref capitalised{PurchaseKind::wallpaper, "A1"};
        // Rows: a repeated wallpaper collapses to one line, the same id under two kinds stays as
        // two lines, and ids that differ only in case are different lines.
        QTest::newRow("same wallpaper twice") << QList{wallpaper, wallpaper} << QList{wallpaper};
        QTest::newRow("pack and wallpaper with one id") << QList{pack, wallpaper, pack}
                                                        << QList{pack, wallpaper};
        QTest::newRow("ids differing in case") << QList{wallpaper, capitalised}
                                               << QList{wallpaper, capitalised};
    }

    void addKeepsOneLinePerKindAndId()
    {
        QFETCH(QList<Ref>, added);
        QFETCH(QList<Ref>, lines);

        LogCapture log;
        QList<CartItem> expected;
        for (const auto &[kind, id] : lines)
            expected.append(line(kind, id));
        {
            CartService cart(m_path);
            QSignalSpy changed(&cart, &CartService::itemsChanged);
            for (const auto &[kind, id] : added)
                cart.add(line(kind, id));
            QCOMPARE(cart.items(), expected);
            // itemsChanged fires only for adds that change the list; in the second row three adds
            // give two lines and two signals.
            QCOMPARE(changed.count(), lines.size());
            for (const auto &[kind, id] : lines)
                QVERIFY(cart.contains(kind, id));
            // "a" is a prefix of "a1" and must not match, so contains compares whole ids.
            QVERIFY(!cart.contains(PurchaseKind::wallpaper, "a"));
        }
        QCOMPARE(readFile(m_path), encode(expected));
        // A new service on the same path must load exactly what the first one saved.
        QCOMPARE(CartService(m_path).items(), expected);
        QVERIFY(log.lines().isEmpty());
    }

    void itemsForScreens()
    {
        CartService cart(m_path);
        cart.add(line(PurchaseKind::pack, "p1", 1299));
        // Screens read items as a list of maps, with kind as a string such as "pack", the price as
        // a number and onSale as a boolean.
        const QVariantList items = cart.property("items").toList();
        QCOMPARE(items.size(), 1);
        const QVariantMap first = items.first().toMap();
        QCOMPARE(first.value("kind"), "pack");
        QCOMPARE(first.value("priceCents").toLongLong(), 1299);
        QCOMPARE(first.value("onSale"), false);
    }

    // The screens add and remove lines in the same map form they read them in.
    void screensAddLinesAsMaps()
    {
        CartService cart(m_path);
        const CartItem item = line(PurchaseKind::wallpaper, "w1", 99);
        // invokeMethod by name succeeds only for slots or invokable methods, so this also checks
        // that addLine can be called from the screens.
        QVERIFY(QMetaObject::invokeMethod(&cart, "addLine", Q_ARG(QVariantMap, item.toJson().toVariantMap())));
        QCOMPARE(cart.items(), QList{item});
        const QVariantMap unknownKind{{"kind", "poster"}};
        // A map whose kind is not a known purchase kind is ignored and leaves the list as it was.
        QVERIFY(QMetaObject::invokeMethod(&cart, "addLine", Q_ARG(QVariantMap, unknownKind)));
        QCOMPARE(cart.items(), QList{item});
        // removeLine ignores the unknown kind the same way rather than removing anything.
        QVERIFY(QMetaObject::invokeMethod(&cart, "removeLine", Q_ARG(QVariantMap, unknownKind)));
        QCOMPARE(cart.items(), QList{item});
        QVERIFY(QMetaObject::invokeMethod(&cart, "removeLine", Q_ARG(QVariantMap, item.toJson().toVariantMap())));
        QVERIFY(cart.items().isEmpty());
    }

    void ownedItemsAreNotAdded()
    {
        CartService cart(m_path);
        QSignalSpy ownedChanged(&cart, &CartService::ownedChanged);
        // Setting the owned list emits ownedChanged once; afterwards matching is by kind and id,
        // so wallpaper w1 is refused while pack w1 is still added.
        cart.setOwned({OwnedRef{PurchaseKind::wallpaper, "w1"}});
        QCOMPARE(ownedChanged.count(), 1);

        cart.add(line(PurchaseKind::wallpaper, "w1"));
        cart.add(line(PurchaseKind::pack, "w1"));
        QCOMPARE(cart.items(), QList{line(PurchaseKind::pack, "w1")});
    }

    void duplicateLinesInTheFileLoadAndGoTogether()
    {
        const CartItem twice = line(PurchaseKind::wallpaper, "w1");
        const CartItem other = line(PurchaseKind::pack, "w1");
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        // A file holding the same line twice is loaded as written, without merging the copies.
        writeFile(m_path, encode({twice, other, twice}));

        CartService cart(m_path);
        QCOMPARE(cart.items(), (QList{twice, other, twice}));
        // Removing one item drops every line equal to it and saves the remaining list.
        cart.remove(twice);
        QCOMPARE(cart.items(), QList{other});
        QCOMPARE(readFile(m_path), encode({other}));
    }

    void unreadableFileResetsTheCart_data()
    {
        QTest::addColumn<QByteArray>("content");

        // One good line, without the closing bracket.
        const QByteArray good = encode({line(PurchaseKind::wallpaper, "w1")}).chopped(1);
        // The second object has no priceCents; one bad entry discards the whole file, the good
        // line included.
        QTest::newRow("one malformed line")
            << good + R"(,{"kind":"wallpaper","id":"w2","slug":"w2","title":"T","onSale":false,"previewPath":"p"}])";
        QTest::newRow("unknown kind")
            << QByteArray(R"([{"kind":"bundle","id":"w2","slug":"w2","title":"T","priceCents":1,"onSale":false,"previewPath":"p"}])");
        QTest::newRow("truncated") << good;
        QTest::newRow("object instead of array") << QByteArray(R"({"items":[]})");
        // An empty file is not valid JSON and so resets the cart with an error, unlike a missing
        // file, which loads silently.
        QTest::newRow("empty file") << QByteArray();
    }

    void unreadableFileResetsTheCart()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        writeFile(m_path, content);

        LogCapture log;
        CartService cart(m_path);
        QVERIFY(cart.items().isEmpty());
        // The damaged file is deleted as part of the reset.
        QVERIFY(!QFileInfo::exists(m_path));
        // The pattern requires a non-blank reason after the colon.
        verifyOneAppError(log.lines(), "^cart load failed, resetting: \\S.*$");
    }

    // Anything but a regular file (a pipe would block the start for good) is damaged.
    void specialFileResetsTheCart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to a device") << "device";
        QTest::newRow("folder") << "folder";
    }

    void specialFileResetsTheCart()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        const QByteArray path = QFile::encodeName(m_path);
        // mkfifo makes a named pipe at the cart path; the other rows put a symbolic link to
        // /dev/null or a folder there.
        if (kind == "pipe")
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/null", m_path));
        else
            QVERIFY(QDir().mkpath(m_path));

        LogCapture log;
        CartService cart(m_path);
        QVERIFY(cart.items().isEmpty());
        // A symbolic link counts as not a regular file even though its target exists, and the
        // message names only the file.
        verifyOneAppError(log.lines(), "^cart load failed, resetting: cart.json is not a regular file$");
        // exists() follows links, so isSymLink() also checks that the link itself was removed; the
        // folder is not required to be removed.
        if (kind != "folder")
            QVERIFY(!QFileInfo(m_path).exists() && !QFileInfo(m_path).isSymLink());
    }

    void emptyOrMissingFileLoadsSilently()
    {
        LogCapture log;
        // Loading from a missing file gives an empty cart and does not create the file.
        QVERIFY(CartService(m_path).items().isEmpty());
        QVERIFY(!QFileInfo::exists(m_path));

        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        writeFile(m_path, "[]");
        QVERIFY(CartService(m_path).items().isEmpty());
        // A valid empty array is left byte for byte, not rewritten.
        QCOMPARE(readFile(m_path), "[]");
        QVERIFY(log.lines().isEmpty());
    }

    void validFileIsLeftAsItIs()
    {
        // Written by hand: spaced out, keys in another order.
        const QByteArray content = R"([
  {"previewPath": "p/w1.jpg", "onSale": true, "priceCents": 49, "title": "Dune",
   "slug": "dune", "id": "w1", "kind": "wallpaper"}
]
)";
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        writeFile(m_path, content);

        CartService cart(m_path);
        QCOMPARE(cart.items(), (QList{CartItem{.kind = PurchaseKind::wallpaper, .id = "w1",
                                               .slug = "dune", .title = "Dune", .priceCents = 49,
                                               .onSale = true, .previewPath = "p/w1.jpg"}}));
        // Loading does not rewrite a valid file, so its spacing and key order survive.
        QCOMPARE(readFile(m_path), content);
    }

    void failedSaveKeepsTheChangeInMemory()
    {
        // A file where the support folder belongs: the folder cannot be made (even as root).
        const QString blocker = m_dir->filePath("support");
        // A regular file where the support folder belongs makes creating the folder, and so every
        // save, fail.
        writeFile(blocker, "not a folder");
        const CartItem first = line(PurchaseKind::wallpaper, "w1");
        const CartItem second = line(PurchaseKind::pack, "p1");

        CartService cart(m_path);
        {
            LogCapture log;
            cart.add(first);
            // The failed save logs exactly one critical line in the app category.
            verifyOneAppError(log.lines(), "^cart save failed: \\S.*$");
        }
        // The add still takes effect in memory although nothing reached the disk.
        QCOMPARE(cart.items(), QList{first});
        QVERIFY(!QFileInfo::exists(m_path));

        QVERIFY(QFile::remove(blocker));
        LogCapture log;
        cart.add(second);
        QVERIFY(log.lines().isEmpty());
        // Once the folder can be made, the next save writes the whole list held in memory,
        // including the item whose first save failed.
        QCOMPARE(readFile(m_path), encode({first, second}));
    }
};

QTEST_GUILESS_MAIN(CartServiceTest)
#include "CartServiceTest.moc"
