// Stored form of the client's own account passwords and of the
// administrator's security answers: a salted slow hash, so nothing that is
// stored gives the secret back.
//
//   "pbkdf2-sha256$<iterations>$<salt>$<key>"
//
// PBKDF2-HMAC-SHA256 over the UTF-8 bytes of the secret, 16 random salt
// bytes, a 32-byte key, salt and key in base64. The iteration count comes
// from the settings when a hash is made (ZTDbSettings::passwordIterations)
// and travels in the text, so changing the setting affects new hashes only.
// Two hashes of the same secret differ (their salts do): compare a typed
// secret with verify, never by making a second hash.
//
// Rows written by older versions (a merged backup) hold the reversible
// 44-character form of ZTCipher instead; verify accepts that form too, and
// the caller then replaces it with a hash.
#pragma once

#include <QString>

class ZTPasswordHash
{
public:
    // The hash text of a secret; empty for an empty secret (or when the
    // random source fails), so an empty password is never stored.
    static QString make(const QString& secret);
    // Whether the secret matches the stored text (hash or the older
    // reversible form); the comparison takes the same time wherever the
    // texts differ. An empty secret or stored text never matches.
    static bool verify(const QString& secret, const QString& stored);
    // Equality of two stored texts in constant time (a remembered login
    // hands back the stored text of its last login).
    static bool sameStored(const QString& a, const QString& b);

    static bool isHash(const QString& stored);
    // The older reversible form (ZTCipher), which verify still accepts.
    static bool isLegacy(const QString& stored);

    static constexpr int kSaltBytes = 16;
    static constexpr int kKeyBytes = 32;
};
