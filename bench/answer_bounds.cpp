// What a 200 MB answer to a catalog query costs in memory: fetched through exchange() with the
// catalog's bound (PostgrestClient::maxAnswerBytes, 32 MiB), against the same fetch with a bound
// beyond the body, which is what every answer had before bounds existed; once with the length
// announced, once sent until the connection closes. The body comes from a separate process (a
// small python3 server on 127.0.0.1), so only the client's memory is counted: the peak resident
// size (VmHWM, reset through /proc/self/clear_refs before each fetch) less the resident size
// before it. The two kinds of fetch alternate, in both orders, over 5 pairs.
#include "HttpExchange.h"
#include "PostgrestClient.h"
#include "TransportError.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 bodyBytes = 200ll << 20;
constexpr int pairs = 5;

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The growth of the peak resident size while fetching `url` with `bound`, in MiB, and whether
// the whole body came.
std::pair<double, bool> fetch(QNetworkAccessManager &network, const QUrl &url, qint64 bound)
{
    resetPeak();
    const qint64 before = statusKiB("VmRSS:");
    bool whole = false;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            const HttpAnswer answer = co_await exchange(network, QNetworkRequest(url), "GET", {},
                                                        {std::chrono::seconds(30), std::chrono::seconds(120)}, bound);
            whole = answer.body.size() == bodyBytes;
        } catch (const TransportError &) {
        }
    }());
    return {double(statusKiB("VmHWM:") - before) / 1024.0, whole};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Answers every connection with `bodyBytes` of zeros, announcing the length or not.
const char serverScript[] = R"(
import socket, sys
announce = sys.argv[2] == 'announce'
size = int(sys.argv[3])
listener = socket.socket()
listener.bind(('127.0.0.1', int(sys.argv[1])))
listener.listen(4)
block = bytes(1 << 20)
while True:
    connection, _ = listener.accept()
    connection.recv(65536)
    head = 'HTTP/1.1 200 OK\r\nConnection: close\r\n'
    if announce:
        head += 'Content-Length: %d\r\n' % size
    try:
        connection.sendall((head + '\r\n').encode())
        for _ in range(size // len(block)):
            connection.sendall(block)
    except OSError:
        pass
    connection.close()
)";

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void waitForListening(quint16 port)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return;
        QThread::msleep(50);
    }
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::printf("answer_bounds: client memory while a %lld MiB catalog answer arrives, %d interleaved pairs\n",
                bodyBytes >> 20, pairs);
    QNetworkAccessManager network;
    for (const char *framing : {"announce", "until-close"}) {
        const quint16 port = freePort();
        QProcess server;
        server.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(serverScript),
                                                QString::number(port), QString::fromLatin1(framing),
                                                QString::number(bodyBytes)});
        waitForListening(port);
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/rest/v1/wallpapers").arg(port));

        std::vector<double> bounded, unbounded;
        bool boundedRefused = true, unboundedWhole = true;
        for (int pair = 0; pair < pairs; ++pair) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool withBound = (pair + turn) % 2 == 0;
                const auto [grown, whole] = fetch(network, url, withBound ? PostgrestClient::maxAnswerBytes : bodyBytes);
                (withBound ? bounded : unbounded).push_back(grown);
                if (withBound)
                    boundedRefused = boundedRefused && !whole;
                else
                    unboundedWhole = unboundedWhole && whole;
            }
        }
        std::printf("  length %s:\n", std::strcmp(framing, "announce") == 0 ? "announced" : "not announced");
        std::printf("    bounded at %lld MiB: peak growth median %.0f MiB (refused every time: %s)\n",
                    PostgrestClient::maxAnswerBytes >> 20, median(bounded), boundedRefused ? "yes" : "no");
        std::printf("    unbounded:          peak growth median %.0f MiB (whole body every time: %s)\n",
                    median(unbounded), unboundedWhole ? "yes" : "no");
        server.kill();
        server.waitForFinished();
    }
    return 0;
}
