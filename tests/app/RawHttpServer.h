#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// An HTTP server on a free local port that answers each path with fixed bytes, written as they
// are: for answers the local store cannot give (no length, a stall after the headers).
class RawHttpServer : public QObject
{
public:
    // What to send for a path, and whether to close the connection afterwards.
    struct Answer {
        QByteArray bytes;
        bool close = true;
    };

    RawHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { reply(socket); });
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    void answer(const QString &path, Answer answer) { m_answers.insert(path, answer); }
    int requests() const { return m_requests; }

    static QByteArray status(int code, const QByteArray &headers = {}, const QByteArray &body = {})
    {
        return "HTTP/1.1 " + QByteArray::number(code) + " X\r\n" + headers + "\r\n" + body;
    }
    static QByteArray withLength(int code, const QByteArray &body)
    {
        return status(code, "Content-Length: " + QByteArray::number(body.size()) + "\r\n", body);
    }

private:
    void reply(QTcpSocket *socket)
    {
        m_pending[socket] += socket->readAll();
        const QByteArray &request = m_pending[socket];
        if (!request.contains("\r\n\r\n"))
            return;
        ++m_requests;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        m_pending.remove(socket);
        const Answer answer = m_answers.value(path, Answer{withLength(404, "none")});
        socket->write(answer.bytes);
        if (answer.close)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_pending;
    int m_requests = 0;
};
