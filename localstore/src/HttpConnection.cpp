/*
 * Serves one TCP connection of the local HTTP server. Bytes from the socket gather in m_buffer,
 * and process() moves through ReadingHead, then ReadingBody or Discarding, then Answering.
 * dispatch() hands the request to the handler, and answer() writes the head plus either the whole
 * body or a stream that pump() feeds on each bytesWritten. finishAnswer() then returns to
 * ReadingHead for the next pipelined request, or closes. Nothing is read while Answering. The
 * connection owns its socket and deletes itself on disconnect, drop or a failed stream.
 */
#include "HttpConnection.h"

#include <QScopeGuard>
#include <QTcpSocket>

namespace {
// A head longer than this is answered with 431 and the connection closes.
constexpr qsizetype maxHeadBytes = 64 * 1024;
// Bytes read from a response stream per write.
constexpr qint64 streamChunk = 256 * 1024;
// pump() stops once this much is queued unsent on the socket and resumes on the next bytesWritten.
constexpr qint64 socketHighWater = 1024 * 1024;
// What the socket buffers from a client while its previous request is being answered; beyond
// it TCP holds the client back.
constexpr qint64 socketReadBuffer = 1024 * 1024;
// Two minutes with no read or write closes the connection; every read, write and answer restarts
// the timer.
constexpr int idleTimeoutMs = 120 * 1000;
// A refused body up to this size is read and thrown away before the refusal is sent, so the
// client, still sending, sees the answer rather than a reset connection.
constexpr qint64 maxDiscardBytes = 64 * 1024 * 1024;
}

// Bytes that arrived before the signals were connected raise no readyRead, so they are handled at
// the end of the constructor.
HttpConnection::HttpConnection(QTcpSocket *socket,
                               std::function<HttpResponse(const HttpRequest &)> handler,
                               qint64 maxBodyBytes, QObject *parent)
    : QObject(parent), m_socket(socket), m_handler(std::move(handler)), m_maxBodyBytes(maxBodyBytes)
{
    // As a child, the socket is destroyed together with this connection.
    m_socket->setParent(this);
    m_socket->setReadBufferSize(socketReadBuffer);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, &HttpConnection::close);
    m_idle.start();
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
}

void HttpConnection::onReadyRead()
{
    m_idle.start();
    // While an answer is out, bytes wait in the socket's bounded buffer; finishAnswer() collects
    // them.
    if (m_state == State::Answering)
        return;  // read once the answer is out
    m_buffer.append(m_socket->readAll());
    process();
}

void HttpConnection::process()
{
    // Answers given synchronously come back here through finishAnswer(); the loop below goes
    // on with the next pipelined request instead of recursing once per request.
    if (m_processing)
        return;
    m_processing = true;
    const auto done = qScopeGuard([this] { m_processing = false; });
    // The loop stops on Answering, or it returns when the buffer holds too little for the current
    // state.
    while (m_state != State::Answering) {
        if (m_state == State::ReadingHead) {
            const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
            if (headEnd < 0) {
                // Once over 64 KiB without a blank line, the buffer can no longer become an
                // acceptable head.
                if (m_buffer.size() > maxHeadBytes)
                    refuse(431, "request head too large");
                return;
            }
            if (headEnd > maxHeadBytes) {
                refuse(431, "request head too large");
                return;
            }
            // On false, a refusal has already been answered, and the connection is closing.
            if (!parseHead(headEnd))
                return;
        }
        // An over-limit body is eaten as it arrives. Only after all the declared bytes (say 10 MiB
        // against a 1 MiB limit) is 413 sent.
        if (m_state == State::Discarding) {
            const qint64 taken = qMin<qint64>(m_bodyLength, m_buffer.size());
            m_buffer.remove(0, taken);
            m_bodyLength -= taken;
            if (m_bodyLength > 0)
                return;
            refuse(413, "request body too large");
            return;
        }
        if (m_state == State::ReadingBody) {
            // The body is taken only once complete; any bytes after it stay buffered as the start
            // of the next request.
            if (m_buffer.size() < m_bodyLength)
                return;
            m_request.body = m_buffer.left(m_bodyLength);
            m_buffer.remove(0, m_bodyLength);
            // A synchronous answer leaves the state at ReadingHead, so the loop parses the next
            // request straight away.
            dispatch();
        }
    }
}

bool HttpConnection::parseHead(qsizetype headEnd)
{
    const QByteArray head = m_buffer.left(headEnd);
    // The 4 bytes skipped are the CRLFCRLF that ends the head.
    m_buffer.remove(0, headEnd + 4);
    auto parsed = parseRequestHead(head);
    if (const auto *refusal = std::get_if<HeadRefusal>(&parsed)) {
        // Only the method is kept, so a refused HEAD request is answered without a body.
        m_request = HttpRequest();
        m_request.method = refusal->method;
        refuse(refusal->status, refusal->message);
        return false;
    }
    auto &accepted = std::get<RequestHead>(parsed);
    m_request = std::move(accepted.request);
    m_bodyLength = accepted.bodyLength;
    m_closeAfter = accepted.closeAfter;
    // Past 64 MiB the body is not worth draining. With 100-continue the client has not sent it
    // yet, so both cases are refused at once.
    if (m_bodyLength > m_maxBodyBytes) {
        if (m_bodyLength > maxDiscardBytes) {
            refuse(413, "request body too large");
            return false;
        }
        if (m_request.header("expect").toLower() == "100-continue") {
            refuse(413, "request body too large");
            return false;
        }
        m_state = State::Discarding;
        return true;
    }
    // 100 Continue is sent only for a body that will be accepted.
    if (m_bodyLength > 0 && m_request.header("expect").toLower() == "100-continue")
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_state = State::ReadingBody;
    return true;
}

void HttpConnection::dispatch()
{
    // Answering is set before the handler runs, so no reads are processed while it is answered.
    m_state = State::Answering;
    HttpResponse response = m_handler(m_request);
    if (response.delayMs > 0) {
        const int delay = response.delayMs;
        m_pending = std::move(response);
        // With `this` as context, the timer is dropped if the connection is deleted first.
        QTimer::singleShot(delay, this, [this] {
            m_pending.delayMs = 0;
            answer(std::move(m_pending));
        });
        return;
    }
    answer(std::move(response));
}

void HttpConnection::answer(HttpResponse response)
{
    // Drop sends nothing and resets the connection.
    if (response.delivery == Delivery::Drop) {
        m_socket->abort();
        deleteLater();
        return;
    }
    // HEAD advertises the full Content-Length but sends no body bytes; 204 and 304 get no
    // Content-Length at all.
    const bool head = m_request.method == "HEAD";
    const bool bodiless = response.status == 204 || response.status == 304;
    const qint64 length = bodiless ? 0 : response.contentLength();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : std::as_const(response.headers))
        out += name + ": " + value + "\r\n";
    if (!bodiless)
        out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (response.delivery == Delivery::Truncate)
        m_closeAfter = true;
    out += m_closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";

    qint64 toSend = head || bodiless ? 0 : length;
    // Truncate promises the full length but sends half: a Content-Length of 1000 sends 500 bytes,
    // then closes.
    if (response.delivery == Delivery::Truncate)
        toSend /= 2;
    // A streamed body leaves the head now; pump() sends the body as the socket drains.
    if (response.stream) {
        m_socket->write(out);
        m_pending = std::move(response);
        m_streamLeft = toSend;
        pump();
        return;
    }
    out += response.body.left(toSend);
    m_socket->write(out);
    finishAnswer();
}

void HttpConnection::pump()
{
    // bytesWritten fires for every answer, so calls outside a streamed answer are ignored.
    if (m_state != State::Answering || !m_pending.stream)
        return;
    m_idle.start();
    // A 3 MiB file sends four 256 KiB chunks, reaches the 1 MiB high water mark, and continues on
    // later bytesWritten signals.
    while (m_streamLeft > 0 && m_socket->bytesToWrite() < socketHighWater) {
        const QByteArray chunk = m_pending.stream->read(qMin(streamChunk, m_streamLeft));
        if (chunk.isEmpty()) {
            // The file shrank under us: the promised length can no longer be kept.
            m_socket->abort();
            deleteLater();
            return;
        }
        m_socket->write(chunk);
        m_streamLeft -= chunk.size();
    }
    if (m_streamLeft == 0) {
        // Resetting m_pending releases the stream before the next request.
        m_pending = HttpResponse();
        finishAnswer();
    }
}

void HttpConnection::finishAnswer()
{
    m_idle.start();
    if (m_closeAfter) {
        close();
        return;
    }
    m_state = State::ReadingHead;
    // Bytes held back in the socket during the answer are collected here, because no readyRead may
    // come for them.
    m_buffer.append(m_socket->readAll());
    process();
}

void HttpConnection::refuse(int status, const QByteArray &message)
{
    // After a refusal the rest of the request cannot be framed, so the connection always closes.
    m_closeAfter = true;
    m_state = State::Answering;
    answer(HttpResponse::json(status, "{\"message\":\"" + message + "\"}"));
}

void HttpConnection::close()
{
    // Answering stops any further reads. disconnectFromHost flushes pending writes first, and the
    // disconnected signal then deletes the connection; a socket that is already unconnected is
    // deleted here.
    m_state = State::Answering;
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}
