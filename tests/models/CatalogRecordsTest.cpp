/*
 * Checks the JSON rules of the catalog records: which wallpaper rows and cart lines decode, that
 * encoding leaves out absent optionals, and that each record type decodes what it encodes. It
 * checks that LossyArray skips bad elements but treats an unreadable body as empty. It also checks
 * that decodeLossyArray matches a plain QJsonDocument reading across many edge cases of numbers,
 * text and body shape. Further cases cover the subscriber-only month rule, active subscription
 * statuses, month keys in a time zone, OwnedRef equality and hashing, and the raw text of the
 * enums.
 */
#include "AppSettings.h"
#include "CartItem.h"
#include "LossyDecode.h"
#include "MonthKey.h"
#include "Orientation.h"
#include "OwnedRef.h"
#include "Pack.h"
#include "Subscription.h"
#include "SubscriptionPlan.h"
#include "Wallpaper.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>

namespace {

// Twelve keys, with every required field; portrait width and height are left out, so they decode
// as absent.
QJsonObject wallpaperRow()
{
    return {
        {"id", "w1"},
        {"slug", "dune"},
        {"title", "Dune"},
        {"description", "Sand"},
        {"price_cents", 149},
        {"landscape_preview_path", "p/l.jpg"},
        {"portrait_preview_path", "p/p.jpg"},
        {"landscape_file_path", "f/l.jpg"},
        {"portrait_file_path", "f/p.jpg"},
        {"landscape_width", 6016},
        {"landscape_height", 3384},
        {"is_published", true},
    };
}

// Uses camelCase keys, unlike the backend's snake_case rows; the decoding cases show that the
// backend spelling is not accepted here.
QJsonObject cartLine()
{
    return {{"kind", "pack"}, {"id", "p1"},       {"slug", "autumn"},   {"title", "Autumn"},
            {"priceCents", 1299}, {"onSale", false}, {"previewPath", "p/a.jpg"}};
}

// Works on a copy, so each case starts from an unchanged row; an undefined value removes the key,
// which is how the "missing" cases are made.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

// A wallpaper row as the backend writes it; `fields` ends the row.
QByteArray backendRow(const QByteArray &id, const QByteArray &fields = R"("price_cents":149)")
{
    // The id is spliced in as raw JSON, so callers pass a quoted string, null, a number or an
    // array; fields come last, so a repeated key follows its first occurrence.
    return R"({"id":)" + id + R"(,"slug":"dune","title":"Dune","description":null,)"
           R"("landscape_preview_path":"p/l.jpg","portrait_preview_path":"p/p.jpg",)"
           R"("landscape_file_path":"f/l.jpg","portrait_file_path":"f/p.jpg","landscape_width":6016,)"
           R"("is_published":true,"created_at":"2026-03-01T10:00:00Z",)" + fields + "}";
}

// How QJsonDocument reads a body into a LossyArray.
template <typename T>
LossyArray<T> qtReading(const QByteArray &data)
{
    // The reference reading: a body that is not a JSON array, including invalid JSON, gives an
    // empty LossyArray with no failures.
    const QJsonDocument document = QJsonDocument::fromJson(data);
    return document.isArray() ? *LossyArray<T>::fromJson(document.array()) : LossyArray<T>{};
}

template <typename T>
void verifyRoundTrip(const T &record)
{
    // Encodes, decodes and compares, so any field that toJson writes and fromJson misreads shows
    // up as a mismatch.
    const std::optional<T> decoded = T::fromJson(record.toJson());
    QVERIFY(decoded);
    QVERIFY(*decoded == record);
}

}

class CatalogRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void wallpaperDecoding_data()
    {
        QTest::addColumn<QJsonValue>("row");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QVariant>("priceCents");

        const QJsonObject row = wallpaperRow();
        // An invalid QVariant in the price column means the decoded price must be absent.
        QTest::newRow("complete") << QJsonValue(row) << true << QVariant(149);
        // Null and missing prices both decode with no price, while a fraction, text or a negative
        // value rejects the whole row.
        QTest::newRow("price null") << QJsonValue(with(row, "price_cents", QJsonValue::Null))
                                    << true << QVariant();
        QTest::newRow("price missing")
            << QJsonValue(with(row, "price_cents", QJsonValue::Undefined)) << true << QVariant();
        QTest::newRow("price not whole") << QJsonValue(with(row, "price_cents", 1.5)) << false
                                         << QVariant();
        QTest::newRow("price as text") << QJsonValue(with(row, "price_cents", "149")) << false
                                       << QVariant();
        QTest::newRow("price below zero") << QJsonValue(with(row, "price_cents", -500)) << false << QVariant();
        // Zero is a valid price, distinct from an absent one.
        QTest::newRow("free") << QJsonValue(with(row, "price_cents", 0)) << true << QVariant(0);
        // is_published is required, so missing or null rejects the row.
        QTest::newRow("is_published missing")
            << QJsonValue(with(row, "is_published", QJsonValue::Undefined)) << false << QVariant();
        QTest::newRow("is_published null")
            << QJsonValue(with(row, "is_published", QJsonValue::Null)) << false << QVariant();
        QTest::newRow("id is a number") << QJsonValue(with(row, "id", 7)) << false << QVariant();
        QTest::newRow("optional text mistyped") << QJsonValue(with(row, "description", 3))
                                                << false << QVariant();
        // An array holding a valid row is still not a row.
        QTest::newRow("not an object") << QJsonValue(QJsonArray{row}) << false << QVariant();
    }

    void wallpaperDecoding()
    {
        QFETCH(QJsonValue, row);
        QFETCH(bool, decodes);
        QFETCH(QVariant, priceCents);

        QString error;
        const std::optional<Wallpaper> wallpaper = Wallpaper::fromJson(row, &error);
        QCOMPARE(wallpaper.has_value(), decodes);
        // The error text is filled exactly when decoding fails.
        QCOMPARE(error.isEmpty(), decodes);
        if (!wallpaper)
            return;
        QCOMPARE(wallpaper->priceCents.has_value(), priceCents.isValid());
        if (priceCents.isValid())
            QCOMPARE(*wallpaper->priceCents, priceCents.toLongLong());
        QCOMPARE(wallpaper->landscapeWidth, std::optional<qint64>(6016));
        // Absent from wallpaperRow, so nullopt, while the landscape width comes through as 6016.
        QCOMPARE(wallpaper->portraitWidth, std::nullopt);
    }

    void encodingLeavesOutAbsentOptionals()
    {
        Wallpaper wallpaper = *Wallpaper::fromJson(wallpaperRow());
        // Cleared so the encoded object must drop the key rather than write null.
        wallpaper.description.reset();
        const QJsonObject json = wallpaper.toJson();
        QVERIFY(!json.contains("description"));
        QVERIFY(!json.contains("portrait_width"));
        QCOMPARE(json.value("price_cents").toInteger(), 149);
        // Twelve keys minus description gives eleven: nothing absent is written and no key is
        // added.
        QCOMPARE(json.size(), wallpaperRow().size() - 1);
    }

    void recordsRoundTrip()
    {
        verifyRoundTrip(*Wallpaper::fromJson(wallpaperRow()));
        verifyRoundTrip(Pack{.id = "p1", .slug = "march", .title = "March", .previewPath = "c.jpg",
                             .isPublished = true, .isMonthly = true, .monthlyMonth = "2026-03"});
        verifyRoundTrip(AppSettings::fallback());
        // Every field holds a different value, so swapping two fields would fail the comparison.
        verifyRoundTrip(AppSettings{.defaultWallpaperPriceCents = 1, .defaultPackPriceCents = 2,
                                    .subscriptionMonthlyCents = 3, .subscriptionYearlyCents = 4,
                                    .yearlyMonthlyCredits = 6});
        verifyRoundTrip(*CartItem::fromJson(cartLine()));
        verifyRoundTrip(OwnedRef{.kind = PurchaseKind::pack, .id = "p1"});
        verifyRoundTrip(Subscription{.status = "active", .plan = "yearly"});
        // A subscription without a plan must also survive encoding.
        verifyRoundTrip(Subscription{.status = "canceled"});
    }

    void cartLineDecoding_data()
    {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<bool>("decodes");

        QTest::newRow("complete") << cartLine() << true;
        // kind is matched case-sensitively.
        QTest::newRow("kind of another case") << with(cartLine(), "kind", "Pack") << false;
        QTest::newRow("unknown kind") << with(cartLine(), "kind", "bundle") << false;
        // onSale has no default, so its absence rejects the line.
        QTest::newRow("onSale missing") << with(cartLine(), "onSale", QJsonValue::Undefined)
                                        << false;
        QTest::newRow("priceCents as text") << with(cartLine(), "priceCents", "1299") << false;
        QTest::newRow("priceCents below zero") << with(cartLine(), "priceCents", -500) << false;
        // price_cents in place of priceCents counts as a missing priceCents.
        QTest::newRow("backend key names") << with(with(cartLine(), "priceCents", QJsonValue::Undefined),
                                                   "price_cents", 1299)
                                           << false;
    }

    void cartLineDecoding()
    {
        QFETCH(QJsonObject, line);
        QFETCH(bool, decodes);
        QCOMPARE(CartItem::fromJson(line).has_value(), decodes);
    }

    void lossyArraySkipsBadElements()
    {
        const QJsonObject first = with(wallpaperRow(), "id", "a");
        const QJsonObject third = with(wallpaperRow(), "id", "c");
        // Only the middle row fails on its own, because its id is numeric.
        const QJsonArray rows{first, with(wallpaperRow(), "id", 42), third};

        const LossyArray<Wallpaper> decoded =
            decodeLossyArray<Wallpaper>(QJsonDocument(rows).toJson());
        // One failure is counted, and the two good rows are kept in their order.
        QCOMPARE(decoded.failures, 1);
        QCOMPARE(decoded.elements.size(), 2);
        QCOMPARE(decoded.elements.at(0).id, "a");
        QCOMPARE(decoded.elements.at(1).id, "c");
    }

    void lossyArrayOfUnreadableInput_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("object") << QByteArray(R"({"id":"w1"})");
        QTest::newRow("invalid JSON") << QByteArray("[{\"id\":");
        // None of these is an array, so no element counts as failed and failures stays 0.
        QTest::newRow("empty") << QByteArray();
    }

    void lossyArrayOfUnreadableInput()
    {
        QFETCH(QByteArray, data);
        const LossyArray<Wallpaper> decoded = decodeLossyArray<Wallpaper>(data);
        QVERIFY(decoded.elements.isEmpty());
        QCOMPARE(decoded.failures, 0);
    }

    // Bodies are read by simdjson when it can vouch for reading them as QJsonDocument does, and
    // by QJsonDocument otherwise: either way the outcome is QJsonDocument's.
    void lossyArrayReadsAsQtDoes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("failures");

        const QByteArray a = backendRow(R"("a")");
        const QByteArray c = backendRow(R"("c")");
        // Every row set is a three-element array: a, the given middle, then c.
        const auto rows = [&](const QByteArray &middle) { return "[" + a + "," + middle + "," + c + "]"; };
        // Appends the given fields to b's row, after its other keys.
        const auto ending = [&](const QByteArray &fields) { return rows(backendRow(R"("b")", fields)); };
        QTest::newRow("good rows") << rows(backendRow(R"("b")")) << 3 << 0;
        QTest::newRow("required key missing")
            << rows(backendRow(R"("b")").replace(R"("slug":"dune",)", "")) << 2 << 1;
        QTest::newRow("required key null") << rows(backendRow("null")) << 2 << 1;
        QTest::newRow("text as number") << rows(backendRow("42")) << 2 << 1;
        QTest::newRow("text as array") << rows(backendRow(R"(["b"])")) << 2 << 1;
        QTest::newRow("optional null") << ending(R"("price_cents":null)") << 3 << 0;
        QTest::newRow("number as text") << ending(R"("price_cents":"149")") << 2 << 1;
        QTest::newRow("boolean as number") << rows(backendRow(R"("b")").replace("true", "1")) << 2 << 1;
        // Whole-valued reals such as 149.0 and 1.49e2 decode as integers, while 1.5 does not.
        QTest::newRow("whole real") << ending(R"("price_cents":149.0)") << 3 << 0;
        QTest::newRow("exponent") << ending(R"("price_cents":1.49e2)") << 3 << 0;
        QTest::newRow("negative zero real") << ending(R"("price_cents":-0.0)") << 3 << 0;
        QTest::newRow("fraction") << ending(R"("price_cents":1.5)") << 2 << 1;
        // The smallest 64-bit value fits portrait_width; 9223372036854775808, one past the
        // largest, fails as a price.
        QTest::newRow("smallest integer") << ending(R"("portrait_width":-9223372036854775808)") << 3 << 0;
        QTest::newRow("negative price") << ending(R"("price_cents":-500)") << 2 << 1;
        QTest::newRow("beyond 64-bit signed") << ending(R"("price_cents":9223372036854775808)") << 2 << 1;
        QTest::newRow("huge integer") << ending(R"("price_cents":123456789012345678901234567890)") << 2 << 1;
        // An out-of-range number in a key no record reads does not fail the row.
        QTest::newRow("huge integer unused") << ending(R"("sold":123456789012345678901234567890)") << 3 << 0;
        // Zero elements and zero failures: the whole body counts as unreadable, matching
        // QJsonDocument.
        QTest::newRow("underflow unused") << ending(R"("extra":{"x":[1,2e-400]})") << 0 << 0;
        QTest::newRow("nested unused") << ending(R"("extra":{"x":[1,{"y":null}],"z":0.5})") << 3 << 0;
        QTest::newRow("unicode escapes") << rows(backendRow(R"("\u00e9\ud83d\ude00\u0000")")) << 3 << 0;
        QTest::newRow("escaped key") << ending(R"("\u0069d":"d")") << 3 << 0;
        // A lone surrogate escape still lets the row decode.
        QTest::newRow("lone surrogate") << rows(backendRow(R"("\ud800")")) << 3 << 0;
        QTest::newRow("text opening with a byte order mark") << rows(backendRow("\"\xEF\xBB\xBF" "b\"")) << 3 << 0;
        QTest::newRow("byte order mark after an escape") << rows(backendRow("\"\\u00e9\xEF\xBB\xBF" "b\"")) << 3 << 0;
        QTest::newRow("escaped byte order mark") << rows(backendRow(R"("\ufeffb")")) << 3 << 0;
        QTest::newRow("key opening with a byte order mark") << ending("\"\xEF\xBB\xBF" "id\":\"d\"") << 3 << 0;
        QTest::newRow("raw control character") << rows(backendRow("\"b\tb\"")) << 3 << 0;
        // With a repeated key the later value counts: "d" decodes, while 4 fails the row.
        QTest::newRow("duplicate key") << ending(R"("id":"d")") << 3 << 0;
        QTest::newRow("duplicate key mistyped") << ending(R"("id":4)") << 2 << 1;
        // Elements that aren't objects count as failures, not as unreadable bodies.
        QTest::newRow("element not an object") << rows("[]") << 2 << 1;
        QTest::newRow("element null") << rows("null") << 2 << 1;
        // Non-whitespace after the array makes the whole body unreadable; trailing whitespace or a
        // leading byte order mark do not.
        QTest::newRow("trailing garbage") << rows(backendRow(R"("b")")) + " x" << 0 << 0;
        QTest::newRow("trailing whitespace") << rows(backendRow(R"("b")")) + " \r\n\t" << 3 << 0;
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + rows(backendRow(R"("b")")) << 3 << 0;
        // Invalid UTF-8 makes the whole body unreadable.
        QTest::newRow("invalid UTF-8") << rows(backendRow("\"\xff\"")) << 0 << 0;
        QTest::newRow("object body") << "{\"rows\":[" + a + "]}" << 0 << 0;
        QTest::newRow("number body") << QByteArray("3") << 0 << 0;
        QTest::newRow("empty array") << QByteArray("[]") << 0 << 0;
    }

    void lossyArrayReadsAsQtDoes()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, elements);
        QFETCH(int, failures);

        const LossyArray<Wallpaper> decoded = decodeLossyArray<Wallpaper>(data);
        QCOMPARE(decoded.elements.size(), elements);
        QCOMPARE(decoded.failures, failures);
        // Equality with qtReading is checked for three record types on the same body, so each one
        // reads as QJsonDocument does.
        QVERIFY(decoded == qtReading<Wallpaper>(data));
        QVERIFY(decodeLossyArray<Pack>(data) == qtReading<Pack>(data));
        QVERIFY(decodeLossyArray<OwnedRef>(data) == qtReading<OwnedRef>(data));
    }

    void subscriberOnly_data()
    {
        QTest::addColumn<bool>("isMonthly");
        QTest::addColumn<QString>("month");
        QTest::addColumn<bool>("expected");

        // Against the reference month passed below, a monthly pack of that month or a later one is
        // subscriber-only; an earlier month, a non-monthly pack or no month is not.
        QTest::newRow("this month") << true << "2026-03" << true;
        QTest::newRow("next month") << true << "2026-04" << true;
        QTest::newRow("past month") << true << "2026-02" << false;
        QTest::newRow("not monthly") << false << "2026-03" << false;
        QTest::newRow("no month") << true << QString() << false;
    }

    void subscriberOnly()
    {
        QFETCH(bool, isMonthly);
        QFETCH(QString, month);
        QFETCH(bool, expected);
        // A null month string builds a pack whose monthlyMonth is nullopt.
        const Pack pack{.isMonthly = isMonthly,
                        .monthlyMonth = month.isNull() ? std::nullopt : std::optional(month)};
        QCOMPARE(pack.isSubscriberOnly("2026-03"), expected);
    }

    void subscriptionActive_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("active");
        // Only these three lower-case statuses are active; case matters, and an empty status is
        // inactive.
        QTest::newRow("active") << "active" << true;
        QTest::newRow("trialing") << "trialing" << true;
        QTest::newRow("past_due") << "past_due" << true;
        QTest::newRow("canceled") << "canceled" << false;
        QTest::newRow("capitalised") << "Active" << false;
        QTest::newRow("empty") << "" << false;
    }

    void subscriptionActive()
    {
        QFETCH(QString, status);
        QFETCH(bool, active);
        QCOMPARE(Subscription{.status = status}.isActive(), active);
    }

    void monthKey_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QString>("key");

        // 2026-03-01 01:30 in a zone two hours ahead of UTC.
        const QDateTime lateFebruaryUtc(QDate(2026, 2, 28), QTime(23, 30), QTimeZone::utc());
        QTest::newRow("UTC") << lateFebruaryUtc << QTimeZone::utc() << "2026-02";
        QTest::newRow("UTC+2") << lateFebruaryUtc << QTimeZone(2 * 3600) << "2026-03";
        // The year is padded to four digits.
        QTest::newRow("early year") << QDateTime(QDate(987, 7, 4), QTime(12, 0), QTimeZone::utc())
                                    << QTimeZone::utc() << "0987-07";
        // An invalid instant gives an all-zero year and month rather than an empty key.
        QTest::newRow("invalid instant") << QDateTime() << QTimeZone::utc() << "0000-00";
    }

    void monthKey()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QTimeZone, zone);
        QFETCH(QString, key);
        QCOMPARE(currentMonthKey(instant, zone), key);
    }

    void ownedRefsDifferByKind()
    {
        const OwnedRef wallpaper{.kind = PurchaseKind::wallpaper, .id = "x"};
        const OwnedRef pack{.kind = PurchaseKind::pack, .id = "x"};
        // Same id but a different kind: the refs are unequal, and both kinds of hash differ.
        QVERIFY(wallpaper != pack);
        QVERIFY(qHash(wallpaper) != qHash(pack));
        QVERIFY(std::hash<OwnedRef>{}(wallpaper) != std::hash<OwnedRef>{}(pack));
        // Three refs are inserted and the two packs are equal, so the set holds two.
        QCOMPARE((QSet<OwnedRef>{wallpaper, pack, OwnedRef{.kind = PurchaseKind::pack, .id = "x"}})
                     .size(),
                 2);
    }

    void rawValues()
    {
        QCOMPARE(toRaw(PurchaseKind::pack), "pack");
        QCOMPARE(toRaw(Orientation::portrait), "portrait");
        QCOMPARE(toRaw(SubscriptionPlan::yearly), "yearly");
        QCOMPARE(fromRaw<PurchaseKind>(u"wallpaper"), PurchaseKind::wallpaper);
        QCOMPARE(fromRaw<Orientation>(u"landscape"), Orientation::landscape);
        QCOMPARE(fromRaw<SubscriptionPlan>(u"monthly"), SubscriptionPlan::monthly);
        // fromRaw is case-sensitive, and an empty string maps to no value.
        QCOMPARE(fromRaw<SubscriptionPlan>(u"Monthly"), std::nullopt);
        QCOMPARE(fromRaw<PurchaseKind>(u""), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(CatalogRecordsTest)
#include "CatalogRecordsTest.moc"
