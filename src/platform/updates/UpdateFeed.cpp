#include "UpdateFeed.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

QByteArray UpdateFeed::signedBytes(const ReleaseVersion &release, const QUrl &url, const QString &notes)
{
    return QStringLiteral("zarnova-update-feed\n%1\n%2\n%3\n%4")
        .arg(release.version, QString::number(release.build), url.toString(QUrl::FullyEncoded), notes)
        .toUtf8();
}

namespace {

// The browser opens only an HTTPS download: any other scheme could start a local program, and
// the package itself is not signed, so it must not travel in the clear. Plain HTTP is allowed
// to this machine only, for local test servers.
bool isSafeDownload(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    return url.scheme() == u"http"
        && (url.host() == u"localhost" || QHostAddress(url.host()).isLoopback());
}

}

std::variant<UpdateFeed, QString> UpdateFeed::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QStringLiteral("The update feed is not a JSON object.");
    const QJsonObject object = document.object();

    UpdateFeed feed;
    feed.release.version = object.value(QStringLiteral("version")).toString();
    if (!ReleaseVersion::components(feed.release.version))
        return QStringLiteral("The update feed names no valid version.");
    // A whole number from 1 up: JSON numbers are doubles, so 2.5 or 1e300 must not pass.
    const QJsonValue build = object.value(QStringLiteral("build"));
    const double number = build.toDouble(-1);
    if (!build.isDouble() || number < 1 || number > std::numeric_limits<int>::max() || number != std::floor(number))
        return QStringLiteral("The update feed names no valid build number.");
    feed.release.build = int(number);
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    if (!notes.isUndefined() && !notes.isString())
        return QStringLiteral("The update feed’s release notes are not text.");
    feed.notes = notes.toString();
    feed.url = QUrl(object.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!isSafeDownload(feed.url))
        return QStringLiteral("The update feed names no valid download address.");
    const QString signature = object.value(QStringLiteral("signature")).toString();
    const auto decoded = QByteArray::fromBase64Encoding(signature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (signature.isEmpty() || !decoded)
        return QStringLiteral("The update feed carries no signature.");
    feed.signature = *decoded;
    return feed;
}
