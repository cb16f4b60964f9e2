#include "AuthClient.h"
#include "AuthService.h"
#include "AwaitTask.h"
#include "DownloadService.h"
#include "FakeClock.h"
#include "LogCapture.h"
#include "PostgrestClient.h"
#include "PreviewImageCache.h"
#include "RequestAuthorizer.h"
#include "SessionStorage.h"
#include "TransportError.h"
#include "WebAPIClient.h"

#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Self-signed for 127.0.0.1 (and "localhost"), valid for a century: every check but trust passes,
// so a refusal can only be the client verifying the chain.
const QByteArray certificatePem = R"(-----BEGIN CERTIFICATE-----
MIIBmjCCAUGgAwIBAgIUUMN8t91n57nEmNgj7FZZmReMYRwwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMzAxMTkxMloYDzIxMjYxMTE5
MDExOTEyWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARqr1eRd3Bze4yf6K2QxekdttDJbypdCWEP5+HtGQwa1uxEyXG5/wWq
5MuaWuqmPrgBGqBRnCdU4HV0KmwsF/1+o28wbTAdBgNVHQ4EFgQUGvNv3/xH7b7V
P+7AhyFdqLQ9S/gwHwYDVR0jBBgwFoAUGvNv3/xH7b7VP+7AhyFdqLQ9S/gwDwYD
VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwCgYIKoZI
zj0EAwIDRwAwRAIgHYyTNIjmFS43qr7yTpGqjLMZhiORI49eA2EtZHKMQckCIEVk
M8tlNFl7R4D6m87SM/IvnSwOZOgWXhm+FwT4mH5a
-----END CERTIFICATE-----
)";
const QByteArray keyPem = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgv5Y1BHiHbw5jIQ6o
jqupITz4vF2KgfGOT3AbSPL5taKhRANCAARqr1eRd3Bze4yf6K2QxekdttDJbypd
CWEP5+HtGQwa1uxEyXG5/wWq5MuaWuqmPrgBGqBRnCdU4HV0KmwsF/1+
-----END PRIVATE KEY-----
)";

// Answers every request it gets with 200 and a body each client would take as a success.
class SelfSignedServer : public QObject
{
public:
    SelfSignedServer()
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certificatePem));
        tls.setPrivateKey(QSslKey(keyPem, QSsl::Ec));
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection()))
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                    ++requests;
                    socket->readAll();
                    const QByteArray body = R"({"url":"https://127.0.0.1/ok","urls":{},"access_token":"x"})";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
        });
        QObject::connect(&m_server, &QSslServer::errorOccurred, this, [this] { ++refusedHandshakes; });
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString &path = QString()) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    int requests = 0;
    int refusedHandshakes = 0;

private:
    QSslServer m_server;
};

class SignedIn final : public RequestAuthorizer
{
public:
    bool isSignedIn() const override { return true; }
    void attachAuth(QNetworkRequest &request) const override { request.setRawHeader("Authorization", "Bearer t"); }
};

}

// Every network operation of the client against an HTTPS server whose certificate nobody
// trusts: each fails as a transport failure before a byte of the request is sent, and no
// client source turns certificate verification off.
class TlsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void serverWorksForAClientThatTrustsIt();
    void everyOperationRefusesTheServer_data();
    void everyOperationRefusesTheServer();
    void previewFetchRefusesTheServer();
    void noSourceTurnsVerificationOff();

private:
    std::unique_ptr<SelfSignedServer> m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
    QNetworkAccessManager m_network;
    FakeClock m_clock;
};

void TlsTest::init()
{
    m_server = std::make_unique<SelfSignedServer>();
    m_folder = std::make_unique<QTemporaryDir>();
    qputenv("ZN_SITE_URL", m_server->url().toString().toUtf8());
    qputenv("ZN_SUPABASE_URL", m_server->url().toString().toUtf8());
    m_network.clearConnectionCache();
}

void TlsTest::cleanup()
{
    m_server.reset();
}

void TlsTest::serverWorksForAClientThatTrustsIt()
{
    QNetworkRequest request(m_server->url(QStringLiteral("/api/checkout")));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(QSslCertificate(certificatePem));
    request.setSslConfiguration(tls);
    const HttpAnswer answer = await(exchange(m_network, request, "POST", "{}", {std::chrono::seconds(10),
                                                                              std::chrono::seconds(10)}, 1 << 20));
    QCOMPARE(answer.status, 200);
    QCOMPARE(m_server->requests, 1);
}

void TlsTest::everyOperationRefusesTheServer_data()
{
    QTest::addColumn<QString>("operation");
    for (const char *operation : {"sign-in code", "verify code", "data query", "checkout", "subscribe", "preview urls",
                                  "download"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

void TlsTest::everyOperationRefusesTheServer()
{
    QFETCH(QString, operation);
    const BackendEndpoint endpoint{m_server->url(), QStringLiteral("key"), QStringLiteral("tls")};
    class NoSession final : public SessionStorage
    {
        QCoro::Task<std::optional<QByteArray>> read(QString) override { co_return std::nullopt; }
        QCoro::Task<> write(QString, QByteArray) override { co_return; }
        QCoro::Task<bool> remove(QString) override { co_return true; }
        QString description() const override { return QStringLiteral("none"); }
    } storage;
    AuthClient client(endpoint, m_network, storage, m_clock);
    AuthService auth(client, m_network, m_clock);
    WebAPIClient web(auth, m_network, WebAPIClient::defaultTimeouts, m_clock);
    PostgrestClient postgrest(client, endpoint, m_network);
    SignedIn signedIn;
    DownloadService downloads(signedIn, m_network, m_folder->filePath(QStringLiteral("Wallpapers")));
    const CartItem line{.kind = PurchaseKind::wallpaper, .id = QStringLiteral("w1"), .title = QStringLiteral("W")};

    // Each call is made in a statement of its own: GCC 12 destroys temporaries of a co_await
    // expression twice.
    const QString address = QStringLiteral("a@b.c");
    const QList<CartItem> items{line};
    const QHash<QString, std::function<QCoro::Task<>()>> operations{
        {QStringLiteral("sign-in code"), [&]() -> QCoro::Task<> {
             auto call = client.signInWithOTP(address);
             co_await std::move(call);
         }},
        {QStringLiteral("verify code"), [&]() -> QCoro::Task<> {
             auto call = client.verifyOTP(address, QStringLiteral("12345678"), EmailOTPType::email);
             co_await std::move(call);
         }},
        {QStringLiteral("data query"), [&]() -> QCoro::Task<> {
             PostgrestQuery query = postgrest.from(QStringLiteral("wallpapers"));
             query.select(QStringLiteral("*"));
             auto call = postgrest.execute(query);
             co_await std::move(call);
         }},
        {QStringLiteral("checkout"), [&]() -> QCoro::Task<> {
             auto call = web.checkout(items, address);
             co_await std::move(call);
         }},
        {QStringLiteral("subscribe"), [&]() -> QCoro::Task<> {
             auto call = web.subscribe(SubscriptionPlan::monthly);
             co_await std::move(call);
         }},
        {QStringLiteral("preview urls"), [&]() -> QCoro::Task<> {
             auto call = web.previewURLs({QStringLiteral("a.jpg")});
             co_await std::move(call);
         }},
        {QStringLiteral("download"), [&]() -> QCoro::Task<> {
             auto call = downloads.downloadWallpaper(QStringLiteral("w1"), QStringLiteral("slug"));
             co_await std::move(call);
         }},
    };

    const std::optional<TransportError> failure = failureOf<TransportError>(operations.value(operation)());
    QVERIFY(failure);
    QCOMPARE(failure->code(), QNetworkReply::SslHandshakeFailedError);
    QCOMPARE(m_server->requests, 0);
    QDirIterator written(m_folder->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY(!written.hasNext());
}

void TlsTest::previewFetchRefusesTheServer()
{
    PreviewImageCache cache(m_folder->filePath(QStringLiteral("Previews")));
    const QUrl signedURL = m_server->url(QStringLiteral("/storage/v1/object/sign/previews/a.jpg?token=t"));
    const LogCapture log;
    const std::optional<QImage> image = await(cache.image(QStringLiteral("previews/a.jpg"), 200, [signedURL]()
        -> QCoro::Task<std::optional<QUrl>> { co_return signedURL; }));
    QVERIFY(!image);
    QCOMPARE(m_server->requests, 0);
    QVERIFY2(log.lines().filter(QStringLiteral("preview fetch previews/a.jpg failed")).size() == 1,
             qPrintable(log.lines().join(u'\n')));
    QDirIterator written(m_folder->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY(!written.hasNext());
}

void TlsTest::noSourceTurnsVerificationOff()
{
    QStringList offenders;
    QDirIterator it(QStringLiteral(ZN_CLIENT_SOURCES), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")},
                    QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray source = file.readAll();
        for (const char *bypass : {"ignoreSslErrors", "VerifyNone", "QueryPeer", "setPeerVerifyMode"}) {
            if (source.contains(bypass))
                offenders << file.fileName() + QStringLiteral(": ") + QLatin1String(bypass);
        }
        ++files;
    }
    QVERIFY(files > 100);
    QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u'\n')));
}

QTEST_GUILESS_MAIN(TlsTest)
#include "TlsTest.moc"
