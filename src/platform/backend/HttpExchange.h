#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>

class QNetworkAccessManager;

// One complete HTTP answer, whatever its status.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    bool isSuccess() const { return status >= 200 && status <= 299; }
    QByteArray header(const QByteArray &name) const;
};

// How long a request may take: `idle` without any bytes moving, `total` in all.
struct HttpTimeouts {
    std::chrono::milliseconds idle;
    std::chrono::milliseconds total;
};

// Sends `request` with `verb` and `body` and waits, on this thread's event loop, for the whole
// answer. Throws TransportError when no complete answer arrived; a body cut short counts as no
// answer even when a 200 status line came first. Redirects follow the manager's policy.
// A body longer than `maxBodyBytes`, announced or arriving, ends the request with a
// TransportError (QNetworkReply::UnknownContentError) before more of it is held in memory: each
// caller passes a bound that no honest answer of its kind comes near.
QCoro::Task<HttpAnswer> exchange(QNetworkAccessManager &network, QNetworkRequest request, QByteArray verb,
                                 QByteArray body, HttpTimeouts timeouts, qint64 maxBodyBytes);
