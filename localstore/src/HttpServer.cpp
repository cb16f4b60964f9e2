#include "HttpServer.h"

#include "HttpConnection.h"

#include <QTcpSocket>

HttpServer::HttpServer(Handler handler, qint64 maxBodyBytes, QObject *parent)
    : QTcpServer(parent), m_handler(std::move(handler)), m_maxBodyBytes(maxBodyBytes)
{
}

bool HttpServer::listenLocal(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

void HttpServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // An answer whose head and body leave in separate writes would otherwise wait for the
    // client's delayed ACK (about 40 ms) on every reused connection.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    new HttpConnection(socket, m_handler, m_maxBodyBytes, this);
}
