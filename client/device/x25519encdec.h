// The client's side of a device password transfer: an X25519 agreement with
// the device's transfer key, HKDF-Expand (SHA-256) for an AES-256-GCM key and
// IV, the password sealed under them. Keys and cipher texts travel as typed
// texts: a type byte ("0" then Base64, or 0xB0 then the raw bytes) and the
// payload; a cipher text is the sealed bytes, the IV and the 16-byte tag.
//
// Every encrypt makes a fresh key pair, so no two cipher texts share a key
// and IV; publicKeyText() is then the key the device needs for the last one.
// Secrets and derived keys are wiped as soon as a call is done with them.
// One thread at a time (the main thread); no lock.
#pragma once

#include <QByteArray>

typedef struct evp_pkey_st EVP_PKEY;

namespace sl {
namespace crypto {
namespace base64 {
QByteArray encode(const QByteArray& bytes);
} // namespace base64
namespace evp_hkdf {
// RFC 5869 HKDF-Expand with SHA-256 (no extract step); empty on failure.
QByteArray hkdf_expand(const QByteArray& prk, const QByteArray& info, int size);
} // namespace evp_hkdf
} // namespace crypto
} // namespace sl

class X25519EncDec
{
public:
    X25519EncDec() = default;
    ~X25519EncDec();
    X25519EncDec(const X25519EncDec&) = delete;
    X25519EncDec& operator=(const X25519EncDec&) = delete;

    // A new key pair (replacing the earlier one); its public key as typed
    // text, empty when key generation fails.
    QByteArray createPublicKey(bool base64);
    // Seals plaintext for the holder of peerPublicKey under a fresh key pair.
    bool encrypt(const QByteArray& peerPublicKey, const QByteArray& plaintext, QByteArray& out, bool base64);
    bool decrypt(const QByteArray& peerPublicKey, const QByteArray& cipherText, QByteArray& out);
    void clearData();

    QByteArray publicKeyText() const { return m_publicKeyText; }

    // Typed texts: type "0" only.
    static QByteArray writeTyped(const QByteArray& bytes, bool base64);
    static bool readTyped(const QByteArray& text, QByteArray& bytes);

private:
    // AES key (32 bytes) and IV (12 bytes) agreed with the peer; false on
    // any failure (nothing is left behind then).
    static bool derive(EVP_PKEY* own, const QByteArray& peerPublicKey, QByteArray& key, QByteArray& iv);
    void freeKey();

    EVP_PKEY* m_key = nullptr;
    bool m_lastBase64 = true;
    QByteArray m_publicKeyText;
};

void* createX25519();
QByteArray getPublicKey(void* encryptor, bool base64);
bool encrypt(void* encryptor, const QByteArray& peerPublicKey, const QByteArray& plaintext, QByteArray& out, bool base64);
bool decrypt(void* encryptor, const QByteArray& peerPublicKey, const QByteArray& cipherText, QByteArray& out);
// Wipes the encryptor's texts and derived values; the object stays.
void destroyX25519(void* encryptor);
// Frees an encryptor that createX25519 made.
void freeX25519(void* encryptor);
