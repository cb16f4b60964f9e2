/*
 * Test helper that signs messages with an Ed25519 key built from the raw seed field and returns
 * the matching 32-byte public key, both through OpenSSL's EVP interface. Every call rebuilds the
 * key from seed, so the struct keeps no OpenSSL state and can be copied or declared const.
 * Signatures come back as 64 bytes.
 */
#pragma once

#include <QByteArray>

#include <openssl/evp.h>

#include <memory>

// Signs as the release tooling would, with a raw 32-byte Ed25519 seed; answers the key's public half too.
struct Ed25519Signer
{
    QByteArray seed;

    QByteArray sign(const QByteArray &message) const
    {
        const auto key = privateKey();
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        size_t length = size_t(signature.size());
        // Ed25519 takes no separate digest, so the digest argument is null and the message is
        // signed in one EVP_DigestSign call rather than by update and final steps.
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
        return signature;
    }

    QByteArray publicKey() const
    {
        QByteArray raw(32, '\0');
        size_t length = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(privateKey().get(), reinterpret_cast<unsigned char *>(raw.data()), &length);
        return raw;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> privateKey() const
    {
        return {EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(seed.constData()),
                                             size_t(seed.size())),
                EVP_PKEY_free};
    }
};
