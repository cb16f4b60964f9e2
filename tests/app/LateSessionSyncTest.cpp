#include "AppAgainstStore.h"
#include "AppConfig.h"
#include "AppEnvironment.h"
#include "AuthService.h"
#include "AwaitTask.h"
#include "FileSessionStorage.h"
#include "LibraryService.h"
#include "NotificationCenter.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// The whole service graph at launch, when the stored session comes back only after the launch
// sync has run (here: its access token expired and the refresh answers late). The library must
// not stay empty until the ten-minute timer.
class LateSessionSyncTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lateSessionSyncsTheLibrary();
    void noStoredSessionSyncsNothing();

private:
    int entitlementRequests();
};

static StoreFixture *store = nullptr;
static const QString entitlementsPath = QStringLiteral("/rest/v1/user_wallpaper_entitlements");

void LateSessionSyncTest::init()
{
    QCOMPARE(store->send("POST", QStringLiteral("/__dev/reset"), R"({"data": true})").status, 204);
    QDir(AppConfig::supportDirectory()).removeRecursively();
}

int LateSessionSyncTest::entitlementRequests()
{
    return store->send("GET", QStringLiteral("/__dev/requests")).object().value(entitlementsPath).toInt();
}

void LateSessionSyncTest::lateSessionSyncsTheLibrary()
{
    QJsonObject session = store->signIn(QStringLiteral("late@example.com"));
    const QString user = session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
    store->store().context().db().run(
        QStringLiteral("INSERT INTO user_wallpaper_entitlements VALUES (?, 'w1', '2026-01-01T00:00:00.000Z')"), {user});
    // Stored by an earlier run whose access token has since expired: reading it back refreshes.
    session.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() - 60);
    FileSessionStorage storage(AppConfig::supportDirectory());
    await(storage.write(QStringLiteral("sb-") + StoreOptions().projectRef + QStringLiteral("-auth-token"),
                        QJsonDocument(session).toJson(QJsonDocument::Compact)));
    const QJsonObject fault{{"prefix", "/auth/v1/token"}, {"kind", "delay"}, {"delay_ms", 1500}};
    QCOMPARE(store->send("POST", QStringLiteral("/__dev/faults"), QJsonDocument(fault).toJson()).status, 201);

    NotificationCenter notifications;
    const auto env = AppEnvironment::live(notifications);
    // The launch sync, while the refresh is still on its way.
    await(env->library().sync());
    QVERIFY(!env->auth().isSignedIn());
    QVERIFY(env->library().ownedWallpaperIDs().isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(env->auth().isSignedIn(), 10000);
    QTRY_COMPARE(env->library().ownedWallpaperIDs(), QSet<QString>{QStringLiteral("w1")});
    QCOMPARE(entitlementRequests(), 1);
}

void LateSessionSyncTest::noStoredSessionSyncsNothing()
{
    NotificationCenter notifications;
    const auto env = AppEnvironment::live(notifications);
    QTRY_VERIFY(env->auth().hasReadStoredSession());
    QTest::qWait(200);  // a sync, if one were started, would have asked by now
    QVERIFY(!env->auth().isSignedIn());
    QCOMPARE(entitlementRequests(), 0);
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    useTemporaryHome(home);
    QGuiApplication app(argc, argv);
    StoreFixture fixture;
    store = &fixture;
    useStore(fixture);
    LateSessionSyncTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LateSessionSyncTest.moc"
