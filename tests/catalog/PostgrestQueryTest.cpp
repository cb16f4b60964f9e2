/*
 * Checks, without any network, how PostgrestQuery turns builder calls into a query string. The
 * encodedQuery rows compare the whole percent-encoded string. The quotedListValue rows fix when a
 * value in an in. list is wrapped in double quotes and how quotes and backslashes inside it are
 * escaped. headOnlyAndCount checks the HTTP verb and Prefer header that select's extra arguments
 * choose.
 */
#include "PostgrestQuery.h"

#include <QTest>

class PostgrestQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void encodedQuery_data()
    {
        QTest::addColumn<PostgrestQuery>("query");
        QTest::addColumn<QByteArray>("expected");

        // Parameters come out in the order the calls were made: select, then limit.
        QTest::newRow("all columns, one row") << PostgrestQuery(QStringLiteral("app_settings")).select(QStringLiteral("*")).limit(1)
                                              << QByteArray("select=*&limit=1");
        // A boolean eq filter is written eq.true; order joins column, direction and nulls
        // placement with dots.
        QTest::newRow("published, newest first")
            << PostgrestQuery(QStringLiteral("wallpapers"))
                   .select(QStringLiteral("*"))
                   .eq(QStringLiteral("is_published"), true)
                   .order(QStringLiteral("created_at"), SortDirection::descending, NullsPlacement::last)
            << QByteArray("select=*&is_published=eq.true&order=created_at.desc.nullslast");
        // Commas and parentheses are percent-encoded (%2C, %28, %29), in the select list as well
        // as in the in. list.
        QTest::newRow("column list, membership filter")
            << PostgrestQuery(QStringLiteral("subscriptions"))
                   .select(QStringLiteral("status,plan"))
                   .in(QStringLiteral("status"), {QStringLiteral("active"), QStringLiteral("trialing"), QStringLiteral("past_due")})
                   .order(QStringLiteral("created_at"), SortDirection::descending, NullsPlacement::last)
                   .limit(1)
            << QByteArray("select=status%2Cplan&status=in.%28active%2Ctrialing%2Cpast_due%29"
                          "&order=created_at.desc.nullslast&limit=1");
        // Without a select call the string still starts with select=*; a second order() is
        // appended to the same order parameter after an encoded comma.
        QTest::newRow("false, ascending nulls first, two orders")
            << PostgrestQuery(QStringLiteral("packs"))
                   .eq(QStringLiteral("is_monthly"), false)
                   .order(QStringLiteral("position"), SortDirection::ascending, NullsPlacement::first)
                   .order(QStringLiteral("id"), SortDirection::descending, NullsPlacement::last)
            << QByteArray("select=*&is_monthly=eq.false&order=position.asc.nullsfirst%2Cid.desc.nullslast");
        // Every value here needs quotes: comma, quote, backslash, leading space, dot and empty. An
        // inner quote becomes \" and so %5C%22, and a space becomes +.
        QTest::newRow("quoted and escaped list values")
            << PostgrestQuery(QStringLiteral("wallpapers"))
                   .select(QStringLiteral("id"))
                   .in(QStringLiteral("title"), {QStringLiteral("Sea, \"calm\""), QStringLiteral("back\\slash"),
                                                 QStringLiteral(" padded"), QStringLiteral("a.b"), QStringLiteral("")})
            << QByteArray("select=id&title=in.%28%22Sea%2C+%5C%22calm%5C%22%22%2C%22back%5C%5Cslash%22%2C"
                          "%22+padded%22%2C%22a.b%22%2C%22%22%29");
        // Non-ASCII letters go as UTF-8 bytes (é is %C3%A9), and &, = and ~ are encoded so they
        // cannot start or split a parameter.
        QTest::newRow("text outside ASCII and reserved characters")
            << PostgrestQuery(QStringLiteral("wallpapers")).select(QStringLiteral("id")).in(QStringLiteral("slug"), {QStringLiteral("été&x=1~")})
            << QByteArray("select=id&slug=in.%28%C3%A9t%C3%A9%26x%3D1%7E%29");
    }

    void encodedQuery()
    {
        QFETCH(PostgrestQuery, query);
        QFETCH(QByteArray, expected);
        QCOMPARE(query.encodedQuery(), expected);
    }

    void quotedListValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("active") << QStringLiteral("active");
        QTest::newRow("inner space") << QStringLiteral("two words") << QStringLiteral("two words");
        // Each of these characters has a meaning inside a list, so a value holding one is quoted:
        // a,b becomes "a,b".
        for (const char *special : {",", ".", ":", "*", "(", ")"}) {
            const QString value = QStringLiteral("a") + QLatin1String(special) + QStringLiteral("b");
            QTest::newRow(special) << value << u'"' + value + u'"';
        }
        // An inner quote is escaped with a backslash and the whole value is quoted.
        QTest::newRow("quote") << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \\\"hi\\\"\"");
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("\"a\\\\b\"");
        // A trailing space forces quotes where an inner space does not.
        QTest::newRow("trailing space") << QStringLiteral("end ") << QStringLiteral("\"end \"");
        // A null string becomes a pair of quotes, so it still counts as one list element.
        QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    }

    void quotedListValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(PostgrestQuery::quotedListValue(value), expected);
    }

    void headOnlyAndCount()
    {
        PostgrestQuery rows(QStringLiteral("wallpapers"));
        QCOMPARE(rows.verb(), QByteArray("GET"));
        QVERIFY(rows.preferHeader().isEmpty());

        PostgrestQuery counted(QStringLiteral("wallpapers"));
        // headOnly turns the request into HEAD and exact counting puts count=exact in Prefer; the
        // default query above has GET and no Prefer.
        counted.select(QStringLiteral("*"), RowsWanted::headOnly, CountMethod::exact);
        QCOMPARE(counted.verb(), QByteArray("HEAD"));
        QCOMPARE(counted.preferHeader(), QByteArray("count=exact"));
    }
};

QTEST_GUILESS_MAIN(PostgrestQueryTest)
#include "PostgrestQueryTest.moc"
