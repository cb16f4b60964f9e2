/*
 * Syncs a LibraryService through the real query stack (PostgrestClient, SupabaseRepository,
 * RepositoryEntitlements) against a store fixture. Announcements go through DesktopNotifier to a
 * fake notification server on a private bus daemon started in initTestCase. The first sync
 * publishes w1 silently. Granting w2 and posting the resync name then yields exactly one
 * notification, and a further sync with no new ids adds none.
 */
#include "DesktopNotifier.h"
#include "FakeAuthorizer.h"
#include "FakeClock.h"
#include "FakeCredentials.h"
#include "FakeNotificationServer.h"
#include "LibraryService.h"
#include "NotificationCenter.h"
#include "PostgrestClient.h"
#include "PrivateBus.h"
#include "RepositoryEntitlements.h"
#include "StoreFixture.h"
#include "SupabaseRepository.h"

#include <QCoroTask>
#include <QTest>

// A library synced from the local store, announcing new purchases to a notification server on
// a private session bus.
class LibraryStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // QVERIFY2 fails initTestCase, so no test runs without the bus.
    void initTestCase() { QVERIFY2(m_bus.start(), "dbus-daemon did not start"); }

    void purchaseShowsUpAtNextSyncWithOneNotification()
    {
        StoreFixture store;
        const QJsonObject session = store.signIn(QStringLiteral("buyer@example.com"));
        const QString token = session.value(QStringLiteral("access_token")).toString();
        const QString user = session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
        auto grant = [&](const QString &id) {
            store.store().context().db().run(
                QStringLiteral("INSERT INTO user_wallpaper_entitlements VALUES (?, ?, '2026-01-01T00:00:00.000Z')"), {user, id});
        };
        grant(QStringLiteral("w1"));

        FakeCredentials credentials;
        // The REST client and the authorizer carry the same access token, so the library counts as
        // signed in and its queries succeed.
        credentials.current = token;
        QNetworkAccessManager network;
        PostgrestClient client(credentials, {QUrl(store.store().baseUrl()), store.publishableKey(), QStringLiteral("ref")},
                               network);
        SupabaseRepository repo(client);
        RepositoryEntitlements queries(repo);
        FakeAuthorizer auth;
        auth.token = token.toUtf8();
        FakeNotificationServer server;
        // The server and the notifier each use their own bus connection, so the notification
        // travels over the bus.
        QVERIFY(server.registerOn(m_bus.connect(QStringLiteral("server"))));
        DesktopNotifier notifier(m_bus.connect(QStringLiteral("app")),
                                 {QStringLiteral("Zarnova"), QStringLiteral("com.quenby.zarnova"), QStringLiteral("com.quenby.zarnova")});
        NotificationCenter center;
        FakeClock clock;
        LibraryService library(queries, auth, center, notifier, clock);

        QCoro::waitFor(library.sync());
        QCOMPARE(library.syncError(), std::nullopt);
        QCOMPARE(library.ownedWallpaperIDs(), QSet<QString>{QStringLiteral("w1")});

        // Bought on the store's side; the next sync comes from a resync request.
        grant(QStringLiteral("w2"));
        center.post(znShouldResyncLibrary);
        // The resync runs asynchronously after the post, so these wait for the ids, then for the
        // sync to end, then for the notification.
        QTRY_COMPARE(library.ownedWallpaperIDs().size(), 2);
        QTRY_VERIFY(!library.isSyncing());
        QTRY_COMPARE(server.shown.size(), 1);
        QCOMPARE(server.shown.first().summary, QStringLiteral("Zarnova"));
        QCOMPARE(server.shown.first().appName, QStringLiteral("Zarnova"));
        QCOMPARE(server.shown.first().body, QStringLiteral("1 new wallpaper added to your library."));
        QCOMPARE(server.shown.first().hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("com.quenby.zarnova"));

        // Same two ids again, so this sync must not announce anything.
        QCoro::waitFor(library.sync());
        QTest::qWait(100);  // a second notification, if any, would have arrived by now
        QCOMPARE(server.shown.size(), 1);
    }

private:
    PrivateBus m_bus;
};

QTEST_GUILESS_MAIN(LibraryStoreTest)
#include "LibraryStoreTest.moc"
