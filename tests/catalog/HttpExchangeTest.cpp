/*
 * Checks that exchange caps how much of an answer body it keeps. A local raw server serves two
 * bodies for each client's bound and each of three HTTP framings: one of exactly the bound, and
 * one a byte longer. The first must come back whole. The second must raise a TransportError with
 * UnknownContentError and a message naming the bound. Crossing every bound with every framing
 * tests the limit apart from how the body's length reaches the client.
 */
#include "AuthClient.h"
#include "AwaitTask.h"
#include "HttpExchange.h"
#include "PostgrestClient.h"
#include "PreviewImageCache.h"
#include "RawHttpServer.h"
#include "TransportError.h"
#include "UpdateChecker.h"
#include "WebAPIClient.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Three ways a body's end can be signalled: a Content-Length header, chunked transfer, or the
// server closing the connection.
enum class Framing { announced, chunked, untilClose };

// An answer of `size` bytes of JSON text, framed as `framing` says.
QByteArray answerOf(qint64 size, Framing framing)
{
    // The body is a JSON string of two quote marks around size - 2 letters, so its length is
    // exactly size; for size 10 it is a quote, eight 'a' and a quote.
    const QByteArray body = '"' + QByteArray(size - 2, 'a') + '"';
    switch (framing) {
    case Framing::announced:
        return RawHttpServer::withLength(200, body);
    case Framing::chunked:
        // One chunk holding the whole body, its length written in hex (a 255-byte body gives
        // "ff"), then the zero-length chunk that ends the stream.
        return RawHttpServer::status(200, "Transfer-Encoding: chunked\r\n",
                                     QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n");
    case Framing::untilClose:
        // No length is given, so the client learns the body is over only when the server closes
        // the connection.
        return RawHttpServer::status(200, "Connection: close\r\n", body);
    }
    return {};
}

}

// Registers Framing as a meta-type so it can be a QTest data column.
Q_DECLARE_METATYPE(Framing)

// Each kind of answer is held in memory only up to a bound no honest answer of its kind
// reaches; past it the request fails as a transport failure, however the body is framed.
class HttpExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void answersPastTheirBoundFail_data()
    {
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<Framing>("framing");
        const QList<std::pair<const char *, qint64>> bounds{
            {"catalog", PostgrestClient::maxAnswerBytes}, {"auth", AuthClient::maxAnswerBytes},
            {"web API", WebAPIClient::maxAnswerBytes},    {"preview", PreviewImageCache::maxPreviewBytes},
            {"update feed", UpdateChecker::maxFeedBytes},
        };
        // Three rows per kind, named like "auth, chunked".
        for (const auto &[kind, bound] : bounds) {
            QTest::addRow("%s, announced", kind) << bound << Framing::announced;
            QTest::addRow("%s, chunked", kind) << bound << Framing::chunked;
            QTest::addRow("%s, until the connection closes", kind) << bound << Framing::untilClose;
        }
    }

    void answersPastTheirBoundFail()
    {
        QFETCH(qint64, bound);
        QFETCH(Framing, framing);
        RawHttpServer server;
        server.answer(QStringLiteral("/at"), {answerOf(bound, framing)});
        server.answer(QStringLiteral("/past"), {answerOf(bound + 1, framing)});
        QNetworkAccessManager network;
        const HttpTimeouts timeouts{20s, 60s};

        // The limit passed to exchange is the bound itself, so an answer of exactly that many
        // bytes must be taken in full.
        const HttpAnswer whole = await(exchange(network, QNetworkRequest(server.url(QStringLiteral("/at"))), "GET", {},
                                                timeouts, bound));
        QCOMPARE(whole.body.size(), bound);

        // One byte past the bound must fail the same way for all three framings, including the
        // chunked and until-close ones whose length is not announced up front.
        try {
            await(exchange(network, QNetworkRequest(server.url(QStringLiteral("/past"))), "GET", {}, timeouts, bound));
            QFAIL("an answer past the bound was taken");
        } catch (const TransportError &error) {
            QCOMPARE(error.code(), QNetworkReply::UnknownContentError);
            QCOMPARE(error.description(),
                     QStringLiteral("The answer is longer than %1 bytes, more than any answer of its kind.").arg(bound));
        }
    }
};

QTEST_GUILESS_MAIN(HttpExchangeTest)
#include "HttpExchangeTest.moc"
