/*
 * Tests the parts of the update feed that need no network: compareReleases ordering,
 * UpdateFeed::parse turning JSON bytes into a feed or a refusal message, and FeedSignature
 * checking an Ed25519 signature over the bytes UpdateFeed::signedBytes builds from version, build,
 * URL and notes. Two Ed25519Signer fields with fixed seeds play the release key and a foreign key,
 * and verification always uses m_release's public key. The parsing rows carry a dummy 64-byte
 * signature, because parse only requires a signature that decodes; checking that it is genuine is
 * a separate step.
 */
#include "Ed25519Signer.h"
#include "FeedSignature.h"
#include "ReleaseVersion.h"
#include "UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The feed's parts that need no network: release order, parsing and signature verification.
class UpdateFeedTest : public QObject
{
    Q_OBJECT

private slots:
    void releasesOrderByVersionThenBuild_data();
    void releasesOrderByVersionThenBuild();
    void malformedFeedsAreRefusedWithAReason_data();
    void malformedFeedsAreRefusedWithAReason();
    void acceptsHttpsAndLoopbackDownloads_data();
    void acceptsHttpsAndLoopbackDownloads();
    void signatureVerifiesOnlyTheExactFeed_data();
    void signatureVerifiesOnlyTheExactFeed();
    void publicKeysMustBe32Bytes_data();
    void publicKeysMustBe32Bytes();

private:
    // Ed25519 seeds are 32 bytes, and fixed seeds make every signature the same from run to run.
    const Ed25519Signer m_release{QByteArray(32, '\x11')};
    const Ed25519Signer m_other{QByteArray(32, '\x22')};
};

void UpdateFeedTest::releasesOrderByVersionThenBuild_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<int>("aBuild");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("bBuild");
    QTest::addColumn<int>("order");

    QTest::newRow("same") << "1.2.3" << 4 << "1.2.3" << 4 << 0;
    QTest::newRow("later build") << "1.2.3" << 5 << "1.2.3" << 4 << 1;
    QTest::newRow("version beats build") << "1.2.4" << 1 << "1.2.3" << 99 << 1;
    QTest::newRow("numeric, not text") << "1.10.0" << 1 << "1.9.0" << 1 << 1;
    // A missing component counts as 0, so "1.2" equals "1.2.0", and the equal builds make the
    // whole comparison 0.
    QTest::newRow("missing component is 0") << "1.2" << 3 << "1.2.0" << 3 << 0;
    QTest::newRow("longer and higher") << "1.2.0.1" << 1 << "1.2" << 1 << 1;
    QTest::newRow("major") << "2.0" << 1 << "1.99.99" << 50 << 1;
    // Components are compared as numbers, so "02" equals "2".
    QTest::newRow("leading zeros") << "1.02" << 1 << "1.2" << 1 << 0;
    // A version that cannot be parsed orders below every parsed one, whatever the builds.
    QTest::newRow("unparsable before any") << "1.2-beta" << 9 << "0.0.1" << 1 << -1;
    QTest::newRow("empty before any") << "" << 9 << "0.1" << 1 << -1;
    // When neither version parses, the build decides: 2 beats 1.
    QTest::newRow("both unparsable: build") << "x" << 2 << "y" << 1 << 1;
}

void UpdateFeedTest::releasesOrderByVersionThenBuild()
{
    QFETCH(QString, a);
    QFETCH(int, aBuild);
    QFETCH(QString, b);
    QFETCH(int, bBuild);
    QFETCH(int, order);
    // Collapses std::strong_ordering to -1, 0 or 1 so it can be compared with the int column.
    const auto sign = [](std::strong_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; };
    QCOMPARE(sign(compareReleases({a, aBuild}, {b, bBuild})), order);
    // Swapping the operands must flip the sign, so each row checks both directions.
    QCOMPARE(sign(compareReleases({b, bBuild}, {a, aBuild})), -order);
}

void UpdateFeedTest::malformedFeedsAreRefusedWithAReason_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");

    // A complete feed that parses; each row changes a single field so the message must name that
    // field's check.
    const QJsonObject good{{"version", "1.2.0"}, {"build", 7}, {"notes", "Faster."},
                           {"url", "https://zarnova.app/downloads/zarnova_1.2.0_amd64.deb"},
                           {"signature", QString::fromLatin1(QByteArray(64, 'x').toBase64())}};
    // An undefined value removes the key, and any other value replaces it.
    const auto with = [&good](const QString &key, const QJsonValue &value) {
        QJsonObject changed = good;
        if (value.isUndefined())
            changed.remove(key);
        else
            changed.insert(key, value);
        return QJsonDocument(changed).toJson(QJsonDocument::Compact);
    };
    QTest::newRow("not JSON") << QByteArray("<html>") << "The update feed is not a JSON object.";
    QTest::newRow("an array") << QByteArray("[]") << "The update feed is not a JSON object.";
    QTest::newRow("no version") << with("version", QJsonValue::Undefined) << "The update feed names no valid version.";
    QTest::newRow("version with a suffix") << with("version", "1.2.0-rc1") << "The update feed names no valid version.";
    // A JSON number is not accepted in place of version text, even when it looks like a version.
    QTest::newRow("version as a number") << with("version", 1.2) << "The update feed names no valid version.";
    QTest::newRow("no build") << with("build", QJsonValue::Undefined) << "The update feed names no valid build number.";
    // The build must be a positive whole JSON number within range: the text "7", 7.5, 0 and 1e300
    // are all refused.
    QTest::newRow("build as text") << with("build", "7") << "The update feed names no valid build number.";
    QTest::newRow("fractional build") << with("build", 7.5) << "The update feed names no valid build number.";
    QTest::newRow("build 0") << with("build", 0) << "The update feed names no valid build number.";
    QTest::newRow("huge build") << with("build", 1e300) << "The update feed names no valid build number.";
    QTest::newRow("notes not text") << with("notes", QJsonObject()) << "The update feed’s release notes are not text.";
    QTest::newRow("no url") << with("url", QJsonValue::Undefined) << "The update feed names no valid download address.";
    QTest::newRow("file url") << with("url", "file:///usr/bin/sh") << "The update feed names no valid download address.";
    // Plain http is accepted only for loopback hosts, as acceptsHttpsAndLoopbackDownloads shows;
    // this host is not one.
    QTest::newRow("plain http to another host") << with("url", "http://zarnova.app/z.deb") << "The update feed names no valid download address.";
    QTest::newRow("custom scheme") << with("url", "zarnova://checkout/success") << "The update feed names no valid download address.";
    QTest::newRow("relative url") << with("url", "/downloads/x.deb") << "The update feed names no valid download address.";
    QTest::newRow("no signature") << with("signature", QJsonValue::Undefined) << "The update feed carries no signature.";
    // A signature that is not base64 is refused with the same message as a missing one.
    QTest::newRow("signature not base64") << with("signature", "@@@") << "The update feed carries no signature.";
}

void UpdateFeedTest::malformedFeedsAreRefusedWithAReason()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    const auto parsed = UpdateFeed::parse(json);
    QVERIFY(std::holds_alternative<QString>(parsed));
    QCOMPARE(std::get<QString>(parsed), reason);
}

void UpdateFeedTest::acceptsHttpsAndLoopbackDownloads_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("https") << "https://downloads.zarnova.app/zarnova_1.2.0_amd64.deb";
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:41234/downloads/z.deb";
    QTest::newRow("http to localhost") << "http://localhost/z.deb";
    // Loopback is recognised by IPv4 address, by name and by IPv6 address.
    QTest::newRow("http to ::1") << "http://[::1]:8080/z.deb";
}

void UpdateFeedTest::acceptsHttpsAndLoopbackDownloads()
{
    QFETCH(QString, url);
    // The feed has no notes key, which parse accepts, giving back empty notes.
    const QJsonObject feed{{"version", "1.2.0"}, {"build", 7}, {"url", url},
                           {"signature", QString::fromLatin1(QByteArray(64, 'x').toBase64())}};
    const auto parsed = UpdateFeed::parse(QJsonDocument(feed).toJson());
    QVERIFY(std::holds_alternative<UpdateFeed>(parsed));
    QCOMPARE(std::get<UpdateFeed>(parsed).url, QUrl(url));
    QCOMPARE(std::get<UpdateFeed>(parsed).notes, QString());
}

void UpdateFeedTest::signatureVerifiesOnlyTheExactFeed_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("verifies");

    const ReleaseVersion release{QStringLiteral("1.2.0"), 7};
    const QUrl url(QStringLiteral("https://zarnova.app/downloads/zarnova_1.2.0_amd64.deb"));
    const QString notes = QStringLiteral("Faster.\nFixes “All Spaces” on two displays.");
    // Signs exactly the bytes UpdateFeed::signedBytes builds, the same function the verifying slot
    // calls on the parsed feed.
    const QByteArray signature = m_release.sign(UpdateFeed::signedBytes(release, url, notes));
    const auto feed = [&](const QString &version, int build, const QString &link, const QString &text, const QByteArray &sig) {
        return QJsonDocument(QJsonObject{{"version", version}, {"build", build}, {"notes", text}, {"url", link},
                                         {"signature", QString::fromLatin1(sig.toBase64())}})
            .toJson();
    };
    QTest::newRow("as signed") << feed("1.2.0", 7, url.toString(), notes, signature) << true;
    QTest::newRow("other version") << feed("1.3.0", 7, url.toString(), notes, signature) << false;
    QTest::newRow("other build") << feed("1.2.0", 8, url.toString(), notes, signature) << false;
    QTest::newRow("other url") << feed("1.2.0", 7, "https://evil.example/zarnova.deb", notes, signature) << false;
    // A single trailing space in the notes is enough to break verification.
    QTest::newRow("notes changed") << feed("1.2.0", 7, url.toString(), notes + " ", signature) << false;
    QTest::newRow("signed by another key") << feed("1.2.0", 7, url.toString(), notes,
                                                   m_other.sign(UpdateFeed::signedBytes(release, url, notes))) << false;
    QByteArray flipped = signature;
    // Flips the lowest bit of one signature byte.
    flipped[10] = char(flipped[10] ^ 1);
    QTest::newRow("one bit flipped") << feed("1.2.0", 7, url.toString(), notes, flipped) << false;
    // At 63 bytes the signature is one short, yet parse still accepts it; only verification must
    // reject it.
    QTest::newRow("signature cut short") << feed("1.2.0", 7, url.toString(), notes, signature.left(63)) << false;
}

void UpdateFeedTest::signatureVerifiesOnlyTheExactFeed()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, verifies);
    const auto parsed = UpdateFeed::parse(json);
    QVERIFY(std::holds_alternative<UpdateFeed>(parsed));
    const UpdateFeed &feed = std::get<UpdateFeed>(parsed);
    // The release key is used even for the row signed by m_other, so that row must fail.
    QCOMPARE(FeedSignature::verify(m_release.publicKey(), feed.signedBytes(), feed.signature), verifies);
}

void UpdateFeedTest::publicKeysMustBe32Bytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("32 bytes") << QString::fromLatin1(m_release.publicKey().toBase64()) << true;
    // Surrounding whitespace is tolerated around an otherwise valid key.
    QTest::newRow("with surrounding space") << " " + QString::fromLatin1(m_release.publicKey().toBase64()) + "\n" << true;
    // A key one byte short of 32 is refused.
    QTest::newRow("31 bytes") << QString::fromLatin1(m_release.publicKey().left(31).toBase64()) << false;
    QTest::newRow("not base64") << "REPLACE_WITH_ED25519_PUBLIC_KEY" << false;
    QTest::newRow("empty") << "" << false;
}

void UpdateFeedTest::publicKeysMustBe32Bytes()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(FeedSignature::decodePublicKey(text).has_value(), valid);
}

QTEST_GUILESS_MAIN(UpdateFeedTest)
#include "UpdateFeedTest.moc"
