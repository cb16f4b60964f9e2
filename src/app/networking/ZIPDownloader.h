#pragma once

#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

// How long one transfer may take: `stall` without a byte arriving, `total` in all.
struct DownloadTimeouts {
    std::chrono::milliseconds stall = std::chrono::seconds(30);
    std::chrono::milliseconds total = std::chrono::seconds(1800);
};

// One download of an archive to a file. The body goes to disk as it arrives, into a temporary
// file beside `destination` that replaces it only once a complete 200 answer is in.
class ZIPDownloader
{
public:
    using ProgressSink = std::function<void(double)>;

    ZIPDownloader(QNetworkAccessManager &network, QString destination, ProgressSink onProgress,
                  DownloadTimeouts timeouts = {});

    // Follows redirects. Reports written ÷ expected (at most 0.99) while the body arrives when
    // its length is known, and 1.0 once the file is in place. Throws APIError(status,
    // "download failed") for any final status but 200, TransportError when no complete answer
    // came (our own time-outs as QNetworkReply::TimeoutError), FileSystemError when the file
    // cannot be written; in every case `destination` is left as it was.
    QCoro::Task<> run(QNetworkRequest request);

private:
    QNetworkAccessManager &m_network;
    QString m_destination;
    ProgressSink m_onProgress;
    DownloadTimeouts m_timeouts;
};
