#include "StoreFixture.h"

#include <QJsonDocument>
#include <QTest>

// The release feed and its controls; that its signature verifies (and a tampered one does not)
// is the app's updater tests' business.
class TestReleaseFeed : public QObject
{
    Q_OBJECT

private slots:
    void servesTheDefaultReleaseSigned();
    void controlsChangeAndRestoreTheOffer();
    void tamperingChangesTheFeedNotItsSignature();
};

void TestReleaseFeed::servesTheDefaultReleaseSigned()
{
    StoreFixture store;
    const Answer feed = store.send("GET", QStringLiteral("/updates/linux.json"));
    QCOMPARE(feed.status, 200);
    QCOMPARE(feed.header("Cache-Control"), QByteArray("no-store"));
    const QJsonObject object = feed.object();
    QCOMPARE(object.value("version").toString(), QStringLiteral("0.1.0"));
    QCOMPARE(object.value("build").toInt(), 1);
    QCOMPARE(object.value("url").toString(), store.url(QStringLiteral("/downloads/zarnova_0.1.0_amd64.deb")));
    QCOMPARE(QByteArray::fromBase64(object.value("signature").toString().toLatin1()).size(), 64);
}

void TestReleaseFeed::controlsChangeAndRestoreTheOffer()
{
    StoreFixture store;
    const Answer changed = store.send("POST", QStringLiteral("/__dev/release"),
                                      R"({"version":"2.1","build":9,"url":"https://example.com/z.deb"})");
    QCOMPARE(changed.status, 200);
    QCOMPARE(changed.object().value("notes").toString(), QStringLiteral("First release."));
    const QJsonObject feed = store.send("GET", QStringLiteral("/updates/linux.json")).object();
    QCOMPARE(feed.value("version").toString(), QStringLiteral("2.1"));
    QCOMPARE(feed.value("build").toInt(), 9);
    QCOMPARE(feed.value("url").toString(), QStringLiteral("https://example.com/z.deb"));

    QCOMPARE(store.send("DELETE", QStringLiteral("/__dev/release")).status, 204);
    QCOMPARE(store.send("GET", QStringLiteral("/__dev/release")).object().value("version").toString(), QStringLiteral("0.1.0"));
    store.send("POST", QStringLiteral("/__dev/release"), R"({"version":"3.0"})");
    QCOMPARE(store.send("POST", QStringLiteral("/__dev/reset")).status, 204);
    QCOMPARE(store.send("GET", QStringLiteral("/__dev/release")).object().value("version").toString(), QStringLiteral("0.1.0"));
    QCOMPARE(store.send("POST", QStringLiteral("/__dev/release"), "not json").status, 400);
    QCOMPARE(store.send("PUT", QStringLiteral("/__dev/release"), "{}").status, 405);
}

void TestReleaseFeed::tamperingChangesTheFeedNotItsSignature()
{
    StoreFixture store;
    const QJsonObject honest = store.send("GET", QStringLiteral("/updates/linux.json")).object();
    store.send("POST", QStringLiteral("/__dev/release"), R"({"tampered":true})");
    const QJsonObject tampered = store.send("GET", QStringLiteral("/updates/linux.json")).object();
    QCOMPARE(tampered.value("signature"), honest.value("signature"));
    QVERIFY(tampered.value("notes") != honest.value("notes"));
}

QTEST_GUILESS_MAIN(TestReleaseFeed)
#include "tst_releasefeed.moc"
