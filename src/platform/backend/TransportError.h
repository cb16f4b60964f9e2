#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>

// A request that got no complete HTTP answer: refused, unknown host, dropped, cut short, timed
// out or cancelled. Our own time-outs carry QNetworkReply::TimeoutError, never the cancellation
// code Qt would report for them.
class TransportError : public std::exception
{
public:
    TransportError(QNetworkReply::NetworkError code, const QString &description)
        : m_code(code), m_description(description), m_what(description.toUtf8())
    {
    }

    // Qt numbers transport failures below 200 (connection 1–99, proxy 101–199); codes from 201
    // on describe an HTTP answer that did arrive.
    static bool isTransportFailure(QNetworkReply::NetworkError error)
    {
        return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    }

    QNetworkReply::NetworkError code() const { return m_code; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QNetworkReply::NetworkError m_code;
    QString m_description;
    QByteArray m_what;
};
