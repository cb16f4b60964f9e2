/*
 * Runs PostgrestClient against a local StoreFixture backend. Queries are built with from(), run
 * with execute(), and the raw body is checked through its row ids. init makes a new store,
 * credentials and client before each test, so fake clock moves, sessions and request counts never
 * carry over. The token tests use FakeCredentials to check three expiry cases: one refresh with
 * the query resent once, no further retry when the refreshed token also fails, and no resend when
 * the refresh yields no token.
 */
#include "Await.h"
#include "BackendError.h"
#include "FakeCredentials.h"
#include "PostgrestClient.h"
#include "StoreFixture.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Gathers the "id" of each row of a JSON array body, in order; a body that is not an array gives
// an empty list.
QStringList ids(const QByteArray &body)
{
    QStringList result;
    for (const QJsonValue &row : QJsonDocument::fromJson(body).array())
        result.append(row.toObject().value(QStringLiteral("id")).toString());
    return result;
}

}

class PostgrestClientTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> m_store;
    QNetworkAccessManager m_network;
    FakeCredentials m_credentials;
    std::unique_ptr<PostgrestClient> m_client;

    // Points the client at the fixture's base URL with its publishable key.
    BackendEndpoint endpoint() const
    {
        return {QUrl(m_store->url(QString())), m_store->publishableKey(), QStringLiteral("zarnovalocalstoredev")};
    }

    // Reads from the fixture's dev endpoint how many requests it served for path; a path never hit
    // reads as 0.
    int requestCount(const QString &path)
    {
        return m_store->send("GET", QStringLiteral("/__dev/requests")).object().value(path).toInt();
    }

private slots:
    void init()
    {
        m_store = std::make_unique<StoreFixture>();
        // Both tokens are reset to empty, so a test that sets none runs signed out.
        m_credentials = FakeCredentials();
        m_client = std::make_unique<PostgrestClient>(m_credentials, endpoint(), m_network);
    }

    void signedOutSendsTheKeyAndReturnsTheBody()
    {
        PostgrestQuery query = m_client->from(QStringLiteral("wallpapers"));
        query.select(QStringLiteral("id"))
            .eq(QStringLiteral("is_published"), true)
            .order(QStringLiteral("created_at"), SortDirection::descending, NullsPlacement::last);
        // Only published rows are asked for, sorted newest first with nulls last, so the expected
        // ids follow that order in the seeded catalog.
        const QByteArray body = awaitTask(m_client->execute(query));
        QCOMPARE(ids(body), (QStringList{QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w4"), QStringLiteral("w3")}));
    }

    void quotedListValuesReachTheServerIntact()
    {
        PostgrestQuery query = m_client->from(QStringLiteral("wallpapers"));
        // The title holds a comma and quotes; it must reach the server as one quoted list value,
        // or w2 would not match.
        query.select(QStringLiteral("id")).in(QStringLiteral("title"), {QStringLiteral("Sea, \"calm\""), QStringLiteral("Peak")}).limit(5);
        QCOMPARE(ids(awaitTask(m_client->execute(query))), (QStringList{QStringLiteral("w2"), QStringLiteral("w3")}));
    }

    void failureCarriesStatusCodeAndMessage()
    {
        try {
            awaitTask(m_client->execute(m_client->from(QStringLiteral("no_such_table"))));
            QFAIL("an unknown table must fail");
        } catch (const BackendError &error) {
            // Both the HTTP status and the backend's error code surface on BackendError.
            QCOMPARE(error.status(), 404);
            QCOMPARE(error.code(), QStringLiteral("PGRST205"));
            QVERIFY(!error.message().isEmpty());
        }
    }

    void expiredTokenIsRefreshedOnceAndTheQueryResent()
    {
        // Two sign-ins: a's access token is the one that will go stale, and b's refresh token is
        // used to get a fresh one.
        const QString stale = m_store->signIn(QStringLiteral("a@example.com")).value(QStringLiteral("access_token")).toString();
        const QString refreshToken = m_store->signIn(QStringLiteral("b@example.com")).value(QStringLiteral("refresh_token")).toString();
        // Two hours on the fixture clock expire the tokens issued before it; the refresh comes
        // after, so its access token is still valid.
        m_store->advanceClock(2 * 3600);
        const QJsonObject fresh = m_store->backend("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                                   QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), refreshToken}}).toJson())
                                      .object();
        m_credentials.current = stale;
        m_credentials.afterRefresh = fresh.value(QStringLiteral("access_token")).toString();
        QVERIFY(!m_credentials.afterRefresh->isEmpty());

        const QByteArray body = awaitTask(m_client->execute(m_client->from(QStringLiteral("user_wallpaper_entitlements"))));
        QVERIFY(QJsonDocument::fromJson(body).isArray());
        // The stale token was reported exactly once, and the table was asked for twice: the first
        // try and the resend.
        QCOMPARE(m_credentials.rejected, QStringList{stale});
        QCOMPARE(requestCount(QStringLiteral("/rest/v1/user_wallpaper_entitlements")), 2);
    }

    void secondExpiryIsNotRetriedAgain()
    {
        const QString stale = m_store->signIn(QStringLiteral("a@example.com")).value(QStringLiteral("access_token")).toString();
        m_store->advanceClock(2 * 3600);
        m_credentials.current = stale;
        // The refresh hands back the same expired token, so the resend fails too.
        m_credentials.afterRefresh = stale;
        try {
            awaitTask(m_client->execute(m_client->from(QStringLiteral("wallpapers"))));
            QFAIL("a token still expired after the refresh must fail");
        } catch (const BackendError &error) {
            QCOMPARE(error.status(), 401);
            QCOMPARE(error.code(), QStringLiteral("PGRST303"));
        }
        // One refresh and two requests: the second 401 is thrown as it is, with no third attempt.
        QCOMPARE(m_credentials.rejected.size(), 1);
        QCOMPARE(requestCount(QStringLiteral("/rest/v1/wallpapers")), 2);
    }

    void signedOutDuringRefreshGivesTheExpiry()
    {
        // afterRefresh is left empty, so the refresh yields no token, as when the user is signed
        // out.
        m_credentials.current = m_store->signIn(QStringLiteral("a@example.com")).value(QStringLiteral("access_token")).toString();
        m_store->advanceClock(2 * 3600);
        try {
            awaitTask(m_client->execute(m_client->from(QStringLiteral("wallpapers"))));
            QFAIL("signed out by the refresh: the expiry is the answer");
        } catch (const BackendError &error) {
            QCOMPARE(error.code(), QStringLiteral("PGRST303"));
        }
        // With no token after the refresh, the query is not resent; the one request's expiry is
        // what the caller gets.
        QCOMPARE(requestCount(QStringLiteral("/rest/v1/wallpapers")), 1);
    }
};

QTEST_GUILESS_MAIN(PostgrestClientTest)
#include "PostgrestClientTest.moc"
