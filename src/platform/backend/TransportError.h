#pragma once

#include "ZarnovaError.h"

#include <QNetworkReply>
#include <QString>

// A request that got no complete HTTP answer: refused, unknown host, dropped, cut short, timed
// out or cancelled. Our own time-outs carry QNetworkReply::TimeoutError, never the cancellation
// code Qt would report for them.
class TransportError : public ZarnovaError
{
public:
    TransportError(QNetworkReply::NetworkError code, const QString &description)
        : ZarnovaError(Kind::transport, description), m_code(code)
    {
    }
    // Qt numbers transport failures below 200 (connection 1–99, proxy 101–199); codes from 201
    // on describe an HTTP answer that did arrive.
    static bool isTransportFailure(QNetworkReply::NetworkError error)
    {
        return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    }
    QNetworkReply::NetworkError code() const { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};
