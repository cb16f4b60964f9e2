/*
 * Checks that SupabaseSessionCookie::header produces cookies that the web site's reader,
 * readCookie, decodes back into the expected session object, and checks how chunk splits a long
 * value into numbered cookies. A fixed clock makes expires_in exact, and initTestCase sets the
 * project ref so the generated cookie names match the name readCookie looks for. The data-driven
 * rows pin the chunk boundary at 3180 characters per cookie.
 */
#include "SessionCookieReader.h"
#include "SupabaseSessionCookie.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Fixed "now" so that expires_in is exact: an expires_at of 1'800'000'600 gives 600.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
}

class SupabaseSessionCookieTest : public QObject
{
    Q_OBJECT

private slots:
    // The header builds its cookie names from this ref; it has to match the name hard-coded in
    // readCookie, or nothing would decode.
    void initTestCase() { qputenv("ZN_SUPABASE_REF", "zarnovalocalstoredev"); }

    void decodesBackToTheSession_data()
    {
        QTest::addColumn<QString>("refreshToken");
        QTest::addColumn<int>("cookies");
        QTest::newRow("single") << QStringLiteral("r1") << 1;
        // A refresh token long enough to push the value past one cookie's worth, twice.
        QTest::newRow("chunked") << QString(5000, u'r') << 3;
    }
    void decodesBackToTheSession()
    {
        QFETCH(QString, refreshToken);
        QFETCH(int, cookies);
        const QString header = SupabaseSessionCookie::header(QStringLiteral("a.b.c"), refreshToken, 1'800'000'600,
                                                             QStringLiteral("bearer"),
                                                             QStringLiteral("0b6f9a52-3f0e-4f6e-9a4e-7d1c2b3a4f5e"),
                                                             QStringLiteral("reader@example.com"), now);
        // Cookies are separated by "; ", so N cookies give N-1 separators.
        QCOMPARE(header.count(QStringLiteral("; ")) + 1, cookies);
        // The header fills in aud and role as "authenticated" and derives expires_in from
        // expires_at minus now.
        const QJsonObject expected{
            {"access_token", "a.b.c"},
            {"token_type", "bearer"},
            {"expires_in", 600},
            {"expires_at", 1'800'000'600},
            {"refresh_token", refreshToken},
            {"user", QJsonObject{{"id", "0b6f9a52-3f0e-4f6e-9a4e-7d1c2b3a4f5e"},
                                 {"email", "reader@example.com"},
                                 {"aud", "authenticated"},
                                 {"role", "authenticated"}}},
        };
        QCOMPARE(readCookie(header), expected);
        // Only letters, digits and "-_.=; " may appear, so the value needs no quoting in a Cookie
        // header.
        for (const QChar c : header)
            QVERIFY2(c.isLetterOrNumber() || QStringLiteral("-_.=; ").contains(c), qPrintable(QString(c)));
    }

    void edgeValues()
    {
        // Expired, no token type, no e-mail.
        const QJsonObject session = readCookie(SupabaseSessionCookie::header(
            QStringLiteral("t"), QStringLiteral("r"), 1'799'999'000, QString(), QStringLiteral("u"), std::nullopt, now));
        // expires_at is 1000 seconds before now, and expires_in is clamped to 0 rather than going
        // negative.
        QCOMPARE(session.value("expires_in").toInteger(), 0);
        QCOMPARE(session.value("expires_at").toInteger(), 1'799'999'000);
        // An empty token type falls back to "bearer".
        QCOMPARE(session.value("token_type").toString(), QStringLiteral("bearer"));
        QCOMPARE(session.value("user").toObject().value("email").toString(), QString());
        // With no e-mail, the key is still present and its value reads as empty.
        QVERIFY(session.value("user").toObject().contains("email"));
    }

    void chunking_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("lengths");
        // Even an empty value yields one cookie under the plain name.
        QTest::newRow("empty") << 0 << QStringList{"n"} << QList<int>{0};
        QTest::newRow("exactly one") << 3180 << QStringList{"n"} << QList<int>{3180};
        // One character past the limit switches to numbered names from .0, with the remainder in
        // the last piece.
        QTest::newRow("one over") << 3181 << QStringList{"n.0", "n.1"} << QList<int>{3180, 1};
        QTest::newRow("two full") << 6360 << QStringList{"n.0", "n.1"} << QList<int>{3180, 3180};
    }
    void chunking()
    {
        QFETCH(int, length);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, lengths);
        const QString value = QString(length, u'x');
        const auto pieces = SupabaseSessionCookie::chunk(QStringLiteral("n"), value);
        QStringList gotNames;
        QList<int> gotLengths;
        QString joined;
        for (const auto &[name, piece] : pieces) {
            gotNames << name;
            gotLengths << int(piece.size());
            joined += piece;
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotLengths, lengths);
        // Joining the pieces in order must restore the value exactly.
        QCOMPARE(joined, value);
    }
};

QTEST_GUILESS_MAIN(SupabaseSessionCookieTest)
#include "SupabaseSessionCookieTest.moc"
