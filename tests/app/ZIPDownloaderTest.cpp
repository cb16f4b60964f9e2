/*
 * Tests ZIPDownloader alone. Each row scripts one raw HTTP reply, and download() runs one transfer
 * into download.zip in a fresh folder. The test then inspects the file, the progress fractions the
 * callback collected, and which error type escaped, if any. An APIError yields the HTTP status and
 * body; a TransportError yields the network error code and description. init clears all of these
 * between rows. Success must replace an existing file and leave nothing beside it; failure must
 * leave the folder empty.
 */
#include "APIError.h"
#include "RawHttpServer.h"
#include "TransportError.h"
#include "ZIPDownloader.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <variant>

// One transfer against a server that answers with exactly the bytes each row gives.
class ZIPDownloaderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void transfers_data();
    void transfers();
    void fails_data();
    void fails();

private:
    // Runs one download of `path`; the error's text when it threw.
    std::optional<QString> download(const QString &path);
    QString destination() const { return m_folder->filePath(QStringLiteral("download.zip")); }

    std::unique_ptr<QTemporaryDir> m_folder;
    RawHttpServer m_server;
    QNetworkAccessManager m_network;
    // Every fraction the progress callback reported, in order.
    QList<double> m_progress;
    // Set only by the catch for APIError in download(), so a row can tell which error type was
    // thrown.
    std::optional<int> m_apiStatus;
    // Set only by the catch for TransportError.
    std::optional<QNetworkReply::NetworkError> m_transportCode;
};

namespace {
const QByteArray body = QByteArray(300 * 1024, 'z');
// More than the transfer buffers in memory, so that it arrives over many rounds of reading.
const QByteArray largeBody = QByteArray(5 * 1024 * 1024, 'l');
}

void ZIPDownloaderTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_progress.clear();
    m_apiStatus.reset();
    m_transportCode.reset();
}

std::optional<QString> ZIPDownloaderTest::download(const QString &path)
{
    // A new downloader per call, writing to destination() and appending each reported fraction to
    // m_progress.
    ZIPDownloader downloader(m_network, destination(), [this](double fraction) { m_progress << fraction; },
                             DownloadTimeouts{std::chrono::milliseconds(300), std::chrono::seconds(20)});
    std::optional<QString> failure;
    // The lambda makes a coroutine so both error types can be caught inside it; waitFor runs the
    // event loop until it ends.
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            auto transfer = downloader.run(QNetworkRequest(m_server.url(path)));
            co_await transfer;
        } catch (const APIError &error) {
            m_apiStatus = error.status();
            failure = error.body();
        } catch (const TransportError &error) {
            m_transportCode = error.code();
            failure = error.description();
        }
    }());
    return failure;
}

void ZIPDownloaderTest::transfers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("lengthKnown");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("length known") << RawHttpServer::withLength(200, body) << true << body;
    // No Content-Length: the transfer still completes, but no fraction is expected before the
    // final 1.0.
    QTest::newRow("length unknown") << RawHttpServer::status(200, {}, body) << false << body;
    QTest::newRow("after a redirect")
        << RawHttpServer::status(302, "Location: /file\r\nContent-Length: 5\r\n", "moved") << true << body;
    QTest::newRow("larger than the read buffer") << RawHttpServer::withLength(200, largeBody) << true << largeBody;
}

void ZIPDownloaderTest::transfers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, lengthKnown);
    QFETCH(QByteArray, expected);
    m_server.answer(QStringLiteral("/get"), {answer});
    m_server.answer(QStringLiteral("/file"), {RawHttpServer::withLength(200, body)});
    // An earlier archive is already present, so every row also checks that it is replaced.
    QFile previous(destination());
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("an earlier archive");
    previous.close();

    QCOMPARE(download(QStringLiteral("/get")), std::nullopt);

    QFile file(destination());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
    QVERIFY(!m_progress.isEmpty());
    QCOMPARE(m_progress.last(), 1.0);
    // Apart from the final 1.0, fractions never decrease, stay within 0 to 0.99, and appear only
    // when the length is known.
    const QList<double> during = m_progress.mid(0, m_progress.size() - 1);
    QCOMPARE(!during.isEmpty(), lengthKnown);
    QVERIFY(std::is_sorted(during.begin(), during.end()));
    QVERIFY(std::all_of(during.begin(), during.end(), [](double f) { return f >= 0 && f <= 0.99; }));
    // Only download.zip remains; no hidden temporary file is left beside it.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"download.zip"});
}

void ZIPDownloaderTest::fails_data()
{
    QTest::addColumn<RawHttpServer::Answer>("answer");
    QTest::addColumn<std::optional<int>>("apiStatus");
    QTest::addColumn<std::optional<QNetworkReply::NetworkError>>("transportCode");

    using E = std::optional<QNetworkReply::NetworkError>;
    // The error bodies begin like a zip, so only the status can tell them apart from an archive.
    const QByteArray zipLike = "PK\3\4 an error page that looks like a zip";
    QTest::newRow("404") << RawHttpServer::Answer{RawHttpServer::withLength(404, zipLike)} << std::optional(404) << E();
    QTest::newRow("403") << RawHttpServer::Answer{RawHttpServer::withLength(403, zipLike)} << std::optional(403) << E();
    // 206 is refused even though it is a 2xx status.
    QTest::newRow("206") << RawHttpServer::Answer{RawHttpServer::withLength(206, zipLike)} << std::optional(206) << E();
    // Promises 900000 bytes but sends 300 KiB and closes. That must be a transport error, not a
    // finished file.
    QTest::newRow("cut short under a 200")
        << RawHttpServer::Answer{RawHttpServer::status(200, "Content-Length: 900000\r\n", body)} << std::optional<int>()
        << E(QNetworkReply::RemoteHostClosedError);
    QTest::newRow("stalls after part of the body")
        << RawHttpServer::Answer{RawHttpServer::status(200, "Content-Length: 900000\r\n", body), false}
        << std::optional<int>() << E(QNetworkReply::TimeoutError);
}

void ZIPDownloaderTest::fails()
{
    QFETCH(RawHttpServer::Answer, answer);
    QFETCH(std::optional<int>, apiStatus);
    QFETCH(std::optional<QNetworkReply::NetworkError>, transportCode);
    m_server.answer(QStringLiteral("/get"), answer);

    const std::optional<QString> failure = download(QStringLiteral("/get"));

    QVERIFY(failure);
    QCOMPARE(m_apiStatus, apiStatus);
    // The error carries the fixed text "download failed", not the page the server sent.
    if (apiStatus)
        QCOMPARE(*failure, QStringLiteral("download failed"));
    QCOMPARE(m_transportCode, transportCode);
    // Nothing at all remains in the folder, neither a partial nor a temporary file.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // Progress never reaches 1.0 on failure.
    QVERIFY(std::all_of(m_progress.begin(), m_progress.end(), [](double f) { return f <= 0.99; }));
}

QTEST_GUILESS_MAIN(ZIPDownloaderTest)
#include "ZIPDownloaderTest.moc"
