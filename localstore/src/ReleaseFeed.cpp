/*
 * Serves a signed update feed for tests. feed() publishes version, build, notes, url and an
 * Ed25519 signature over those fields joined by newlines. control() lets tests read, change or
 * reset the fields. The tampered flag changes notes after signing, so the published signature no
 * longer matches. testPublicKey() gives the public half that verifies feed signatures.
 */
#include "ReleaseFeed.h"

#include "Json.h"
#include "StoreContext.h"
#include "WebApi.h"

#include <QJsonObject>

#include <openssl/evp.h>

#include <memory>

namespace {

// The test key's private half (a raw Ed25519 seed). Test use only: it signs nothing real.
const QByteArray testPrivateKey = QByteArray::fromBase64("0tNATBP7rqs1zaDqUjuoejpkFuzsJHtxNUOHnt66ije=");

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The key is rebuilt from the raw seed on each call; a failure gives a null Key, which callers
// check.
Key testKey()
{
    return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char *>(testPrivateKey.constData()),
                                            size_t(testPrivateKey.size())),
               EVP_PKEY_free);
}

// Ed25519 signs in one shot, so no digest is given and the whole message goes to EVP_DigestSign.
// The signature is 64 bytes, or empty on any failure, and an empty one is published as an empty
// string.
QByteArray sign(const QByteArray &message)
{
    const Key key = testKey();
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                          reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) != 1)
        return {};
    return signature;
}

}

// Returns the 32-byte raw public key in base64, or an empty string if the key can't be built.
QString ReleaseFeed::testPublicKey()
{
    const Key key = testKey();
    QByteArray raw(32, '\0');
    size_t length = size_t(raw.size());
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()), &length) != 1)
        return {};
    return QString::fromLatin1(raw.toBase64());
}

QString ReleaseFeed::downloadURL() const
{
    // With no URL set, the link points at the store's own /downloads/ path, built from the current
    // version.
    return m_url.isEmpty() ? m_context.baseUrl() + QStringLiteral("/downloads/zarnova_%1_amd64.deb").arg(m_version) : m_url;
}

HttpResponse ReleaseFeed::feed() const
{
    // What the release tooling signs: "zarnova-update-feed", version, build, url and notes, one per line.
    const QString url = downloadURL();
    // Field order and newlines must match what the verifier rebuilds; the url signed is the same
    // one published.
    const QByteArray signedBytes = QStringLiteral("zarnova-update-feed\n%1\n%2\n%3\n%4")
                                       .arg(m_version, QString::number(m_build), url, m_notes).toUtf8();
    QJsonObject object{{QStringLiteral("version"), m_version},
                       {QStringLiteral("build"), m_build},
                       {QStringLiteral("notes"), m_notes},
                       {QStringLiteral("url"), url},
                       {QStringLiteral("signature"), QString::fromLatin1(sign(signedBytes).toBase64())}};
    // Changed after signing, as a tampered mirror would.
    if (m_tampered)
        object.insert(QStringLiteral("notes"), m_notes + QStringLiteral(" Also installs a helper."));
    HttpResponse response = HttpResponse::json(200, compactJson(object));
    // no-store makes clients fetch the feed again after a control change.
    response.setHeader("Cache-Control", "no-store");
    return response;
}

void ReleaseFeed::reset()
{
    // These defaults apply to DELETE here and to POST /__dev/reset.
    m_version = QStringLiteral("0.1.0");
    m_build = 1;
    m_notes = QStringLiteral("First release.");
    m_url.clear();
    m_tampered = false;
}

HttpResponse ReleaseFeed::control(const HttpRequest &request)
{
    if (request.method == "DELETE") {
        reset();
        return HttpResponse(204, {}, {});
    }
    if (request.method == "POST") {
        const auto body = parseJsonObject(request.body);
        if (!body)
            return webError(400, "invalid_json", QStringLiteral("The body must be a JSON object."));
        // POST merges fields. A field that is missing or of the wrong type keeps its old value:
        // {"build":"7"} leaves build as it was.
        m_version = body->value(QStringLiteral("version")).toString(m_version);
        m_build = body->value(QStringLiteral("build")).toInt(m_build);
        m_notes = body->value(QStringLiteral("notes")).toString(m_notes);
        m_url = body->value(QStringLiteral("url")).toString(m_url);
        m_tampered = body->value(QStringLiteral("tampered")).toBool(m_tampered);
    } else if (request.method != "GET") {
        return webError(405, "method_not_allowed", QStringLiteral("Use GET, POST or DELETE."));
    }
    // GET and POST both return the current state, with the URL as feed() would publish it.
    return HttpResponse::json(200, compactJson(QJsonObject{{QStringLiteral("version"), m_version},
                                                           {QStringLiteral("build"), m_build},
                                                           {QStringLiteral("notes"), m_notes},
                                                           {QStringLiteral("url"), downloadURL()},
                                                           {QStringLiteral("tampered"), m_tampered}}));
}
