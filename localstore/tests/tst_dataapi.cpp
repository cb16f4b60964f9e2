#include "Jwt.h"
#include "StoreFixture.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QTest>

namespace {
QStringList ids(const QJsonArray &rows)
{
    QStringList result;
    for (const QJsonValue &row : rows)
        result.append(row.toObject().value(QStringLiteral("id")).toString());
    return result;
}
}

class TestDataApi : public QObject
{
    Q_OBJECT
    std::unique_ptr<StoreFixture> m_fixture;

private slots:
    void init() { m_fixture = std::make_unique<StoreFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void reads_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("newest first, nulls last") << "order=created_at.desc.nullslast" << QStringList{"w1", "w2", "w4", "w3"};
        QTest::newRow("desc defaults to nulls first") << "order=created_at.desc" << QStringList{"w3", "w1", "w2", "w4"};
        QTest::newRow("asc defaults to nulls last") << "order=created_at.asc" << QStringList{"w4", "w2", "w1", "w3"};
        QTest::newRow("asc nullsfirst") << "order=created_at.asc.nullsfirst" << QStringList{"w3", "w4", "w2", "w1"};
        QTest::newRow("two orderings") << "order=price_cents.desc.nullslast%2Cid.desc" << QStringList{"w3", "w2", "w4", "w1"};
        QTest::newRow("unpublished hidden by the row rule") << "is_published=eq.false" << QStringList{};
        QTest::newRow("unpublished by id") << "id=eq.w5" << QStringList{};
        QTest::newRow("boolean filter") << "is_published=eq.true&order=id" << QStringList{"w1", "w2", "w3", "w4"};
        QTest::newRow("in list") << "id=in.%28w1%2Cw4%29&order=id" << QStringList{"w1", "w4"};
        QTest::newRow("in list with quoted member") << "title=in.%28%22Sea%2C+%5C%22calm%5C%22%22%2CDune%29&order=id"
                                                    << QStringList{"w1", "w2"};
        QTest::newRow("not in") << "id=not.in.%28w1%2Cw4%29&order=id" << QStringList{"w2", "w3"};
        QTest::newRow("is null") << "price_cents=is.null&order=id" << QStringList{"w1", "w4"};
        QTest::newRow("not is null") << "price_cents=not.is.null&order=id" << QStringList{"w2", "w3"};
        QTest::newRow("greater than") << "price_cents=gt.60" << QStringList{"w3"};
        QTest::newRow("ANDed filters") << "price_cents=gte.49&price_cents=lt.150" << QStringList{"w2"};
        QTest::newRow("like") << "title=like.S*" << QStringList{"w2"};
        QTest::newRow("like is case-sensitive") << "title=like.s*" << QStringList{};
        QTest::newRow("ilike") << "title=ilike.DUNE" << QStringList{"w1"};
        QTest::newRow("limit and offset") << "order=id&limit=2&offset=1" << QStringList{"w2", "w3"};
        QTest::newRow("limit zero") << "limit=0" << QStringList{};
    }
    void reads()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const Answer answer = m_fixture->backend("GET", QStringLiteral("/rest/v1/wallpapers?select=*&") + query);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(ids(answer.array()), expected);
    }

    void rendersColumnTypesAndRange()
    {
        const Answer answer = m_fixture->backend(
            "GET", QStringLiteral("/rest/v1/wallpapers?select=id%2Cprice%3Aprice_cents%2Cis_published%2Ccreated_at&order=id&offset=2&limit=2"));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.header("Content-Range"), QByteArray("2-3/*"));
        const QJsonObject w3 = answer.array().first().toObject();
        QCOMPARE(w3.keys(), (QStringList{"created_at", "id", "is_published", "price"}));
        QCOMPARE(w3.value("price").toInteger(), 150);
        QVERIFY(w3.value("is_published").isBool());
        QVERIFY(w3.value("created_at").isNull());
        QVERIFY(answer.array().at(1).toObject().value("price").isNull());
        QCOMPARE(answer.array().at(1).toObject().value("created_at").toString(), QStringLiteral("2026-01-02T00:00:00.000Z"));

        const Answer none = m_fixture->backend("GET", QStringLiteral("/rest/v1/wallpapers?id=eq.none"));
        QCOMPARE(none.body, QByteArray("[]"));
        QCOMPARE(none.header("Content-Range"), QByteArray("*/*"));
        const Answer positions = m_fixture->backend("GET", QStringLiteral("/rest/v1/pack_wallpapers?select=*&pack_id=eq.p1"));
        QVERIFY(positions.array().first().toObject().value("position").isDouble());
    }

    void errors_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown table") << QByteArray("GET") << "/rest/v1/nope" << 404 << "PGRST205";
        QTest::newRow("internal table") << QByteArray("GET") << "/rest/v1/users" << 404 << "PGRST205";
        QTest::newRow("unknown select column") << QByteArray("GET") << "/rest/v1/wallpapers?select=id%2Cnope" << 400 << "42703";
        QTest::newRow("unknown filter column") << QByteArray("GET") << "/rest/v1/packs?nope=eq.1" << 400 << "42703";
        QTest::newRow("unknown order column") << QByteArray("GET") << "/rest/v1/packs?order=nope.desc" << 400 << "42703";
        QTest::newRow("bad filter") << QByteArray("GET") << "/rest/v1/packs?id=zz.1" << 400 << "PGRST100";
        QTest::newRow("bad integer") << QByteArray("GET") << "/rest/v1/wallpapers?price_cents=eq.abc" << 400 << "22P02";
        QTest::newRow("bad boolean") << QByteArray("GET") << "/rest/v1/wallpapers?is_published=eq.maybe" << 400 << "22P02";
        QTest::newRow("bad limit") << QByteArray("GET") << "/rest/v1/packs?limit=x" << 400 << "PGRST100";
        QTest::newRow("write refused") << QByteArray("POST") << "/rest/v1/subscriptions" << 401 << "42501";
        QTest::newRow("unknown function") << QByteArray("POST") << "/rest/v1/rpc/grant" << 404 << "PGRST202";
    }
    void errors()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, code);
        const Answer answer = m_fixture->backend(method, path, method == "POST" ? QByteArray("{}") : QByteArray());
        QCOMPARE(answer.status, status);
        const QJsonObject body = answer.object();
        QCOMPARE(body.value("code").toString(), code);
        QVERIFY(body.contains("message") && body.contains("details") && body.contains("hint"));
        QCOMPARE(answer.header("Proxy-Status"), "PostgREST; error=" + code.toUtf8());
    }

    void apiKey_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("status");
        QTest::newRow("missing") << QByteArray() << 401;
        QTest::newRow("wrong") << QByteArray("sb_publishable_wrong") << 401;
        QTest::newRow("right") << QByteArray("sb_publishable_zarnova_local_store_dev_key_000") << 200;
    }
    void apiKey()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, status);
        QList<std::pair<QByteArray, QByteArray>> headers;
        if (!key.isEmpty())
            headers.append(std::pair<QByteArray, QByteArray>("apikey", key));
        QCOMPARE(m_fixture->send("GET", QStringLiteral("/rest/v1/app_settings?select=*&limit=1"), {}, headers).status, status);
        // The publishable key also serves as the bearer of a signed-out client.
        headers.append(std::pair<QByteArray, QByteArray>("Authorization", "Bearer sb_publishable_zarnova_local_store_dev_key_000"));
        QCOMPARE(m_fixture->send("GET", QStringLiteral("/rest/v1/app_settings?select=*&limit=1"), {}, headers).status, status);
    }

    void ownRowsOnly()
    {
        const QJsonObject alice = m_fixture->signIn(QStringLiteral("alice@example.com"));
        const QJsonObject bob = m_fixture->signIn(QStringLiteral("bob@example.com"));
        const QString aliceId = alice["user"].toObject()["id"].toString();
        const QString bobId = bob["user"].toObject()["id"].toString();
        StoreDatabase &db = m_fixture->store().context().db();
        db.run(QStringLiteral("INSERT INTO user_wallpaper_entitlements VALUES (?, 'w1', '2026-01-01T00:00:00.000Z'),"
                              " (?, 'w2', '2026-01-01T00:00:00.000Z')"),
               {aliceId, bobId});
        db.run(QStringLiteral("INSERT INTO subscriptions VALUES (?, 'canceled', 'monthly', '2026-01-01T00:00:00.000Z'),"
                              " (?, 'active', 'yearly', '2026-02-01T00:00:00.000Z')"),
               {bobId, bobId});

        const QString entitlements = QStringLiteral("/rest/v1/user_wallpaper_entitlements?select=user_id%2Cwallpaper_id");
        const QJsonArray mine = m_fixture->backend("GET", entitlements, {}, alice["access_token"].toString()).array();
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine[0].toObject()["wallpaper_id"].toString(), QStringLiteral("w1"));
        QCOMPARE(mine[0].toObject()["user_id"].toString(), aliceId);
        QCOMPARE(m_fixture->backend("GET", entitlements).body, QByteArray("[]"));

        const QString active = QStringLiteral("/rest/v1/subscriptions?select=status%2Cplan&status=in.%28active%2Ctrialing%2Cpast_due%29"
                                              "&order=created_at.desc.nullslast&limit=1");
        QCOMPARE(m_fixture->backend("GET", active, {}, bob["access_token"].toString()).body,
                 QByteArray(R"([{"status":"active","plan":"yearly"}])"));
        QCOMPARE(m_fixture->backend("GET", active, {}, alice["access_token"].toString()).body, QByteArray("[]"));
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("advance");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("valid") << QString() << qint64(0) << 200 << QString();
        QTest::newRow("inside the clock skew") << QString() << qint64(3600 + 10) << 200 << QString();
        QTest::newRow("expired") << QString() << qint64(3600 + 31) << 401 << "PGRST303";
        QTest::newRow("garbage") << "not.a.jwt" << qint64(0) << 401 << "PGRST301";
        QTest::newRow("other secret") << QString::fromLatin1(Jwt("another secret").sign({{"sub", "x"}, {"role", "authenticated"}}))
                                      << qint64(0) << 401 << "PGRST301";
    }
    void tokens()
    {
        QFETCH(QString, token);
        QFETCH(qint64, advance);
        QFETCH(int, status);
        QFETCH(QString, code);
        if (token.isEmpty())
            token = m_fixture->signIn(QStringLiteral("carol@example.com"))["access_token"].toString();
        m_fixture->advanceClock(advance);
        const Answer answer = m_fixture->backend("GET", QStringLiteral("/rest/v1/subscriptions?select=status"), {}, token);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.object().value("code").toString(), code);
        if (code == QStringLiteral("PGRST303")) {
            QCOMPARE(answer.object().value("message").toString(), QStringLiteral("JWT expired"));
            QCOMPARE(answer.header("WWW-Authenticate"),
                     QByteArray(R"(Bearer error="invalid_token", error_description="JWT expired")"));
        }
    }

    void catalogChangesShowAtOnce()
    {
        const QString query = QStringLiteral("/rest/v1/wallpapers?select=id&order=id");
        QCOMPARE(ids(m_fixture->backend("GET", query).array()), (QStringList{"w1", "w2", "w3", "w4"}));
        {
            // Another writer, as a person editing the database by hand would be.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(m_fixture->store().context().options().dataDir + QStringLiteral("/store.sqlite"));
            QVERIFY(other.open());
            QSqlQuery(other).exec(QStringLiteral("UPDATE wallpapers SET is_published = 1 WHERE id = 'w5'"));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QCOMPARE(ids(m_fixture->backend("GET", query).array()), (QStringList{"w1", "w2", "w3", "w4", "w5"}));
    }

    void concurrentQueries()
    {
        // Four catalog queries in flight at once, as the client sends them.
        QNetworkAccessManager network;
        QList<QNetworkReply *> replies;
        for (const char *table : {"app_settings", "wallpapers", "packs", "pack_wallpapers"}) {
            QNetworkRequest request(QUrl(m_fixture->url(QStringLiteral("/rest/v1/") + QLatin1String(table) + QStringLiteral("?select=*"))));
            request.setRawHeader("apikey", m_fixture->publishableKey().toUtf8());
            replies.append(network.get(request));
        }
        for (QNetworkReply *reply : replies) {
            if (!reply->isFinished())
                QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QVERIFY(reply->readAll().startsWith('['));
            reply->deleteLater();
        }
    }
};

QTEST_GUILESS_MAIN(TestDataApi)
#include "tst_dataapi.moc"
