// PBKDF2 (RFC 8018) with HMAC-SHA1 or HMAC-SHA256. The HMAC's inner and
// outer states are keyed once and copied by value for each iteration:
// OpenSSL's own PKCS5_PBKDF2_HMAC gives the same bytes but allocates digest
// contexts twice an iteration, which made each derivation more than twice
// as slow (and ten times as slow under the address sanitizer).
#pragma once

#include <QByteArray>

namespace ZTPbkdf2 {

enum class Hash { Sha1, Sha256 };

// The derived key of length bytes; empty when iterations or length is
// below one.
QByteArray derive(Hash hash, const QByteArray& secret, const QByteArray& salt, int iterations, int length);

} // namespace ZTPbkdf2
