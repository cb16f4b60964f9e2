#include "APIError.h"
#include "AppConfig.h"
#include "AuthClient.h"
#include "AuthService.h"
#include "AwaitTask.h"
#include "DownloadService.h"
#include "FakeClock.h"
#include "LibraryService.h"
#include "Log.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "Notifier.h"
#include "PostgrestClient.h"
#include "RepositoryEntitlements.h"
#include "RequestAuthorizer.h"
#include "SecretServiceSessionStorage.h"
#include "StoreFixture.h"
#include "SupabaseRepository.h"
#include "WebAPIClient.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString email = QStringLiteral("secrets@example.com");

class DroppedNotifications final : public Notifier
{
public:
    void post(const QString &, const QString &) override {}
};

// The auth service as downloads and library syncs see it, as the composition root wires it.
class ServiceAuthorizer final : public RequestAuthorizer
{
public:
    explicit ServiceAuthorizer(const AuthService &auth) : m_auth(auth) {}
    bool isSignedIn() const override { return m_auth.isSignedIn(); }
    void attachAuth(QNetworkRequest &request) const override { m_auth.attachAuth(request); }

private:
    const AuthService &m_auth;
};

unsigned mode(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

}

// Where the session's secrets may go: the session store (the Secret Service, or a file only the
// user can read where none answers), the server, and nowhere else — not the settings, not the
// log. A whole signed-in run against the local store, in a home of its own, on a private session
// bus without a Secret Service.
class SecretsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sessionFileIsPrivateAndTokensStayOutOfSettings();
    void logsHoldNoSecrets();

private:
    // Signs in by the mailed code, syncs the library, fails a sync, a claim, a checkout and a
    // download once each, downloads an owned original, refreshes the session and syncs again,
    // then signs out; the secrets it met on the way.
    QStringList signedInRun();

    QTemporaryDir m_home;
    std::unique_ptr<StoreFixture> m_store;
    FakeClock m_clock{QDateTime::currentDateTimeUtc()};
    QNetworkAccessManager m_network;
    std::unique_ptr<SessionStorage> m_storage;
    std::unique_ptr<AuthClient> m_client;
    std::unique_ptr<AuthService> m_auth;
};

void SecretsTest::initTestCase()
{
    // Before anything reads a path: the settings file and the support folder land in this home.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(variable);
    QVERIFY(!SecretServiceSessionStorage::secretServiceAnswers());
}

void SecretsTest::init()
{
    m_store = std::make_unique<StoreFixture>();
    qputenv("ZN_SITE_URL", m_store->url(QString()).toUtf8());
    qputenv("ZN_SUPABASE_URL", m_store->url(QString()).toUtf8());
    qputenv("ZN_SUPABASE_REF", StoreOptions().projectRef.toUtf8());
    qputenv("ZN_SUPABASE_ANON_KEY", m_store->publishableKey().toUtf8());
    m_storage = SecretServiceSessionStorage::forDesktop(QString::fromLatin1(Log::subsystem), AppConfig::supportDirectory());
    const BackendEndpoint endpoint{AppConfig::Supabase::url(), AppConfig::Supabase::anonKey(),
                                   AppConfig::Supabase::projectRef()};
    m_client = std::make_unique<AuthClient>(endpoint, m_network, *m_storage, m_clock);
    m_auth = std::make_unique<AuthService>(*m_client, m_network, m_clock);
}

void SecretsTest::cleanup()
{
    m_auth.reset();
    m_client.reset();
    m_storage.reset();
    m_store.reset();
}

QStringList SecretsTest::signedInRun()
{
    QStringList secrets;
    auto remember = [&](const BackendSession &session) {
        secrets << session.accessToken << session.refreshToken;
        // A JWT's signature alone is as good as the token to no one, but must not leak either.
        secrets << session.accessToken.section(u'.', -1);
    };

    await(m_auth->sendOTP(email));
    const QJsonArray mails = m_store->send("GET", QStringLiteral("/__dev/outbox?email=") + email).array();
    const QString code = mails.last().toObject().value(QStringLiteral("code")).toString();
    secrets << code;
    await(m_auth->verifyOTP(email, code));
    const BackendSession first = await(m_client->currentSession());
    remember(first);

    m_store->store().context().db().run(
        QStringLiteral("INSERT INTO user_wallpaper_entitlements VALUES (?, 'w1', '2026-01-01T00:00:00.000Z')"),
        {first.userId});
    PostgrestClient postgrest(*m_client, {AppConfig::Supabase::url(), AppConfig::Supabase::anonKey(),
                                          AppConfig::Supabase::projectRef()}, m_network);
    SupabaseRepository repository(postgrest);
    RepositoryEntitlements entitlements(repository);
    ServiceAuthorizer authorizer(*m_auth);
    NotificationCenter center;
    DroppedNotifications notifier;
    LibraryService library(entitlements, authorizer, center, notifier, m_clock);
    await(library.sync());
    if (!library.owns(QStringLiteral("w1")))
        qFatal("the library sync did not see the owned wallpaper");

    // The paths that log: a failed sync, claim, checkout and download, each once.
    for (const char *prefix : {"/rest/v1/user_wallpaper_entitlements", "/api/claim-purchases", "/api/checkout",
                               "/api/download/w1"})
        m_store->send("POST", QStringLiteral("/__dev/faults"),
                      QJsonDocument(QJsonObject{{QStringLiteral("prefix"), QLatin1String(prefix)},
                                                {QStringLiteral("status"), 500},
                                                {QStringLiteral("body"), QJsonObject{{QStringLiteral("message"),
                                                                                      QStringLiteral("injected")}}}})
                          .toJson());
    await(library.sync());
    await(m_auth->claimGuestPurchasesReporting());
    WebAPIClient web(*m_auth, m_network, WebAPIClient::defaultTimeouts, m_clock);
    const CartItem line{.kind = PurchaseKind::wallpaper, .id = QStringLiteral("w2"), .title = QStringLiteral("W")};
    if (!failureOf<APIError>(web.checkout({line}, std::nullopt)))
        qFatal("the injected checkout failure did not fail the checkout");

    DownloadService downloads(authorizer, m_network, AppConfig::wallpapersDirectory());
    const QString slug = m_store->store().context().db().scalar(
        QStringLiteral("SELECT slug FROM wallpapers WHERE id = 'w1'")).toString();
    if (!failureOf<APIError>(downloads.downloadWallpaper(QStringLiteral("w1"), slug)))
        qFatal("the injected download failure did not fail the download");
    await(downloads.downloadWallpaper(QStringLiteral("w1"), slug));

    // Two hours on: the next use refreshes the session, and the new tokens are secrets too.
    m_store->advanceClock(7200);
    m_clock.advance(std::chrono::hours(2));
    const BackendSession refreshed = await(m_client->currentSession());
    if (refreshed.refreshToken == first.refreshToken)
        qFatal("the session was not refreshed");
    remember(refreshed);
    await(library.sync());

    // The settings the screens keep, so the settings file is there to be read.
    AppConfig::userDefaults()->setValue(QStringLiteral("zn.lastSignedInEmail.probe"), email);
    await(m_auth->signOut());
    secrets.removeAll(QString());
    return secrets;
}

void SecretsTest::sessionFileIsPrivateAndTokensStayOutOfSettings()
{
    await(m_auth->sendOTP(email));
    const QJsonArray mails = m_store->send("GET", QStringLiteral("/__dev/outbox?email=") + email).array();
    await(m_auth->verifyOTP(email, mails.last().toObject().value(QStringLiteral("code")).toString()));
    const BackendSession session = await(m_client->currentSession());

    const QString sessionFile = AppConfig::supportDirectory() + u'/' + m_client->storageKey() + QStringLiteral(".json");
    QCOMPARE(m_storage->description(), QStringLiteral("file in %1").arg(AppConfig::supportDirectory()));
    QCOMPARE(mode(sessionFile), 0600u);
    QFile stored(sessionFile);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QVERIFY(stored.readAll().contains(session.refreshToken.toUtf8()));

    AppConfig::userDefaults()->setValue(QStringLiteral("zn.probe"), true);
    const QString settingsFile = AppConfig::userDefaults()->fileName();
    QVERIFY(QFile::exists(settingsFile));
    QVERIFY(settingsFile.startsWith(m_home.path()));

    // No file of the home but the session file holds a token: the settings file included.
    QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    int scanned = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == sessionFile)
            continue;
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray contents = file.readAll();
        for (const QString &token : {session.accessToken, session.refreshToken})
            QVERIFY2(!contents.contains(token.toUtf8()), qPrintable(path + QStringLiteral(" holds a token")));
        ++scanned;
    }
    QVERIFY(scanned > 0);

    await(m_auth->signOut());
    QVERIFY(!QFile::exists(sessionFile));
}

void SecretsTest::logsHoldNoSecrets()
{
    // Every level of the app's own categories, as a user asked for the most verbose log would.
    QLoggingCategory::setFilterRules(QStringLiteral("com.quenby.zarnova.*=true"));
    const LogCapture log;
    const QStringList secrets = signedInRun();
    QLoggingCategory::setFilterRules(QString());

    QVERIFY(secrets.size() >= 7);
    QStringList appLines;
    for (const QString &line : log.lines()) {
        // The local store is the server here: what it logs is not the app's log.
        if (!line.startsWith(QLatin1String("com.quenby.zarnova.localstore"))
            && !line.startsWith(QLatin1String("com.quenby.zarnova.seed")))
            appLines << line;
    }
    QVERIFY2(!appLines.isEmpty(), "nothing logged: the capture saw nothing to scan");
    // A secret counts where it stands alone: the 8-digit code inside a longer number is no leak.
    for (const QString &secret : secrets) {
        const QRegularExpression standingAlone(QStringLiteral("(?<![A-Za-z0-9_-])%1(?![A-Za-z0-9_-])")
                                                   .arg(QRegularExpression::escape(secret)));
        for (const QString &line : std::as_const(appLines))
            QVERIFY2(!standingAlone.match(line).hasMatch(), qPrintable(QStringLiteral("a secret in the log: ") + line));
    }
}

QTEST_GUILESS_MAIN(SecretsTest)
#include "SecretsTest.moc"
