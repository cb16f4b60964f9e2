#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Ed25519 signatures of the update feed, checked with OpenSSL.
namespace FeedSignature {

// The 32-byte public key in `base64`; none when it is no such key.
std::optional<QByteArray> decodePublicKey(const QString &base64);

// True only when `signature` is a valid Ed25519 signature of exactly `message` by `publicKey`
// (32 raw bytes).
bool verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

}
