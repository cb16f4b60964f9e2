/*
 * Turns the bytes of an HTTP/1.x request head into an HttpRequest, or into a HeadRefusal that
 * carries the status to answer with. It also decodes and encodes form-urlencoded components and
 * builds HttpResponse values with case-insensitive header helpers. parseRequestHead lower-cases
 * header names, and HttpRequest::header relies on that for its exact matching.
 */
#include "HttpMessage.h"

// The match is exact, so callers pass the name in lower case. With duplicate headers, the first
// wins; a missing header gives an empty array.
QByteArray HttpRequest::header(const QByteArray &lowerName) const
{
    for (const auto &[name, value] : headers) {
        if (name == lowerName)
            return value;
    }
    return {};
}

// The query is decoded again on every call.
QList<std::pair<QString, QString>> HttpRequest::queryItems() const
{
    return formDecodeItems(rawQuery);
}

// The first matching key wins. A missing key or one without "=" gives an empty string.
QString HttpRequest::queryValue(const QString &name) const
{
    for (const auto &[key, value] : queryItems()) {
        if (key == name)
            return value;
    }
    return {};
}

QString formDecode(const QByteArray &component)
{
    // '+' becomes a space before percent-decoding, so an encoded "%2B" survives as a literal plus:
    // "a+b%2B" decodes to "a b+".
    QByteArray plus = component;
    plus.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(plus));
}

QList<std::pair<QString, QString>> formDecodeItems(const QByteArray &encoded)
{
    QList<std::pair<QString, QString>> items;
    for (const QByteArray &pair : encoded.split('&')) {
        // Empty pieces from "&&" or a trailing "&" are skipped. The split is at the first '=', so
        // "k=a=b" gives ("k", "a=b").
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            items.append({formDecode(pair), QString()});
        else
            items.append({formDecode(pair.left(eq)), formDecode(pair.mid(eq + 1))});
    }
    return items;
}

QByteArray formEncode(const QString &value)
{
    // The space is left unencoded and then turned into '+', while a literal '+' is
    // percent-encoded: "a b+c" becomes "a+b%2Bc", which formDecode reverses.
    QByteArray encoded = value.toUtf8().toPercentEncoding(" *-._");
    encoded.replace(' ', '+');
    return encoded;
}

std::variant<RequestHead, HeadRefusal> parseRequestHead(const QByteArray &head)
{
    // Lines split on LF and are trimmed, which also removes each CR. Extra spaces in the request
    // line add parts and are refused.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return HeadRefusal{400, "malformed request line"};
    RequestHead parsed;
    HttpRequest &request = parsed.request;
    request.method = requestLine[0];
    QByteArray target = requestLine[1];
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    // The fragment is cut before the query is split off.
    const qsizetype hash = target.indexOf('#');
    if (hash >= 0)
        target.truncate(hash);
    const qsizetype question = target.indexOf('?');
    request.rawPath = question < 0 ? target : target.left(question);
    request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(request.rawPath));
    // The check is made on the decoded path, so a target such as "*" is refused.
    if (!request.path.startsWith(u'/'))
        return HeadRefusal{400, "malformed request target", request.method};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or with the colon first, refuses the whole head.
        if (colon <= 0)
            return HeadRefusal{400, "malformed header", request.method};
        request.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    const QByteArray connection = request.header("connection").toLower();
    // HTTP/1.0 closes unless keep-alive is asked for; 1.1 stays open unless close is asked for.
    // Both are substring matches on the lower-cased value.
    parsed.closeAfter = requestLine[2] == "HTTP/1.0" ? !connection.contains("keep-alive")
                                                     : connection.contains("close");
    // Any Transfer-Encoding is refused, since only Content-Length framing is read.
    if (!request.header("transfer-encoding").isEmpty())
        return HeadRefusal{411, "send the body with a Content-Length", request.method};
    const QByteArray length = request.header("content-length");
    // With no Content-Length the body length stays 0. A non-numeric or negative value is refused.
    if (!length.isEmpty()) {
        bool ok = false;
        parsed.bodyLength = length.toLongLong(&ok);
        if (!ok || parsed.bodyLength < 0)
            return HeadRefusal{400, "bad Content-Length", request.method};
    }
    return parsed;
}

HttpResponse::HttpResponse(int status, QByteArray contentType, QByteArray body)
    : status(status), body(std::move(body))
{
    // An empty type adds no header, as redirect() and 204 answers use.
    if (!contentType.isEmpty())
        headers.append({"Content-Type", contentType});
}

void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    // The first header whose name matches case-insensitively has its value replaced and keeps its
    // stored spelling; otherwise the header is appended.
    for (auto &[key, current] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            current = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const QByteArray &body)
{
    return HttpResponse(status, "application/json; charset=utf-8", body);
}

HttpResponse HttpResponse::html(int status, const QByteArray &body)
{
    return HttpResponse(status, "text/html; charset=utf-8", body);
}

HttpResponse HttpResponse::redirect(const QByteArray &location, int status)
{
    // A redirect carries no body and no Content-Type, and uses 303 by default.
    HttpResponse response(status, {}, {});
    response.setHeader("Location", location);
    return response;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Codes not listed still go out unchanged; only the phrase is generic.
    default: return "Status";
    }
}
