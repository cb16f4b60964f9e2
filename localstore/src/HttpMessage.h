#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <variant>

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One parsed HTTP/1.1 request. Header names are kept in lower case.
struct HttpRequest
{
    QByteArray method;
    QByteArray rawPath;   // as sent, before percent-decoding
    QByteArray rawQuery;  // after "?", as sent
    QString path;         // percent-decoded
    HeaderList headers;
    QByteArray body;

    QByteArray header(const QByteArray &lowerName) const;
    // The query string form-decoded ("+" is a space), in the order sent.
    QList<std::pair<QString, QString>> queryItems() const;
    QString queryValue(const QString &name) const;
};

// A request head as the connection reads it: the request without its body, and how to go on.
struct RequestHead
{
    HttpRequest request;
    qint64 bodyLength = 0;
    bool closeAfter = false;
};

// Why a head was refused: the status to answer with, the message of its JSON body, and the
// method when the request line was readable (a refused HEAD is answered without a body).
struct HeadRefusal
{
    int status = 400;
    QByteArray message;
    QByteArray method;
};

// Parses the request line and headers (`head` ends before the blank line). Absolute targets are
// reduced to their path; a chunked body is refused, since only Content-Length is read.
std::variant<RequestHead, HeadRefusal> parseRequestHead(const QByteArray &head);

// Form-decodes one component of a query string or form body.
QString formDecode(const QByteArray &component);
QList<std::pair<QString, QString>> formDecodeItems(const QByteArray &encoded);
QByteArray formEncode(const QString &value);

// How the connection hands the answer over; anything but Normal simulates a fault.
enum class Delivery { Normal, Drop, Truncate };

struct HttpResponse
{
    int status = 200;
    HeaderList headers;
    QByteArray body;
    // A body read piece by piece while it is sent; streamLength bytes long.
    std::unique_ptr<QIODevice> stream;
    qint64 streamLength = 0;
    Delivery delivery = Delivery::Normal;
    int delayMs = 0;

    HttpResponse() = default;
    HttpResponse(int status, QByteArray contentType, QByteArray body);
    HttpResponse(HttpResponse &&) = default;
    HttpResponse &operator=(HttpResponse &&) = default;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
    qint64 contentLength() const { return stream ? streamLength : body.size(); }

    static HttpResponse json(int status, const QByteArray &body);
    static HttpResponse html(int status, const QByteArray &body);
    static HttpResponse redirect(const QByteArray &location, int status = 303);
};

QByteArray reasonPhrase(int status);
