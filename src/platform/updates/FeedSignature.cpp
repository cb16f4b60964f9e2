/*
 * Decodes the build's base64 Ed25519 public key and checks raw signatures against it through
 * OpenSSL's EVP interface. A key or signature of the wrong length is rejected before OpenSSL is
 * called.
 */
#include "FeedSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace FeedSignature {

namespace {
constexpr qsizetype keyBytes = 32;
constexpr qsizetype signatureBytes = 64;
}

std::optional<QByteArray> decodePublicKey(const QString &base64)
{
    // Surrounding whitespace is tolerated, but any invalid base64 character aborts decoding
    // instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != keyBytes)
        return std::nullopt;
    return *decoded;
}

bool verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    if (publicKey.size() != keyBytes || signature.size() != signatureBytes)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()), size_t(keyBytes)),
        EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest type is null and the message is verified in
    // the single EVP_DigestVerify call below.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only a return of 1 counts as valid; both 0 for a bad signature and negative error codes give
    // false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) == 1;
}

}
