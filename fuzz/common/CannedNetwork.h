#pragma once

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <functional>

// One canned answer: an HTTP status and body, or a transport failure when `failure` is set.
struct CannedAnswer {
    int status = 200;
    QByteArray body;
    QNetworkReply::NetworkError failure = QNetworkReply::NoError;
};

// A reply that is complete the moment it is made, so a coroutine awaiting it goes on at once
// and a fuzzer's input is read without an event loop.
class CannedReply final : public QNetworkReply
{
public:
    CannedReply(const QNetworkRequest &request, QNetworkAccessManager::Operation operation, const CannedAnswer &answer,
                QObject *parent)
        : QNetworkReply(parent), m_body(answer.body)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        if (answer.failure != QNetworkReply::NoError) {
            setError(answer.failure, QStringLiteral("canned failure"));
            m_body.clear();
        } else {
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, answer.status);
            setRawHeader("Content-Type", "application/json");
            if (answer.status >= 400)
                setError(QNetworkReply::UnknownContentError, QStringLiteral("HTTP error"));
        }
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setFinished(true);
    }

    void abort() override {}
    qint64 bytesAvailable() const override { return m_body.size() - m_offset + QNetworkReply::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_body.size()) - m_offset);
        if (count <= 0)
            return -1;
        memcpy(data, m_body.constData() + m_offset, size_t(count));
        m_offset += count;
        return count;
    }

private:
    QByteArray m_body;
    qint64 m_offset = 0;
};

// Answers every request with what `answer` says for it, synchronously.
class CannedNetwork final : public QNetworkAccessManager
{
public:
    using Answerer = std::function<CannedAnswer(const QByteArray &verb, const QUrl &url)>;

    explicit CannedNetwork(Answerer answer) : m_answer(std::move(answer)) {}

    int requests = 0;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *) override
    {
        ++requests;
        const QByteArray verb = operation == CustomOperation
            ? request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
            : QByteArray();
        return new CannedReply(request, operation, m_answer(verb, request.url()), this);
    }

private:
    Answerer m_answer;
};
