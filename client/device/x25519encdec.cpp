/*
 * Seals and opens short messages between two X25519 key holders. Both sides derive the same shared
 * secret from their own private key and the other's public key, expand it with HKDF into an AES
 * key and an IV, and use AES-256-GCM. Keys and messages travel with a leading type byte, either as
 * base64 text or as raw bytes. An object holds one key pair: createPublicKey and each successful
 * encrypt replace it, and decrypt uses the one held at that moment. The free functions at the end
 * offer the same operations through an untyped handle.
 */
#include "x25519encdec.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>

namespace {

constexpr char kTypeX25519 = '0';
constexpr int kKeyBytes = 32;
constexpr int kAesKeyBytes = 32;
// Sealed messages are laid out as cipher text, then IV, then tag, so these two sizes add 28 bytes
// to each; encrypt and decrypt must agree on them.
constexpr int kIvBytes = 12;
constexpr int kTagBytes = 16;

// OPENSSL_cleanse is used because a plain fill just before the memory is released may be optimised
// away. data() detaches a shared array, so only bytes held by b alone are really overwritten.
void wipe(QByteArray& b)
{
    if (!b.isEmpty())
        OPENSSL_cleanse(b.data(), size_t(b.size()));
    b.clear();
}

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Returns null on any OpenSSL failure; rawPublicKey accepts that null, so callers test just the
// public key.
PkeyPtr generateKey()
{
    EVP_PKEY* key = nullptr;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_keygen(ctx.get(), &key) <= 0)
        return nullptr;
    return PkeyPtr(key);
}

QByteArray rawPublicKey(EVP_PKEY* key)
{
    QByteArray raw(kKeyBytes, '\0');
    // Passed in as the buffer's size and overwritten with the length written, hence the comparison
    // afterwards.
    size_t len = size_t(raw.size());
    if (!key || EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &len) <= 0 ||
        len != size_t(kKeyBytes))
        return QByteArray();
    return raw;
}

bool allZero(const QByteArray& b)
{
    // Reads each byte without an early exit, so the time taken doesn't depend on where the first
    // non-zero byte of a secret lies.
    unsigned char acc = 0;
    for (char c : b)
        acc |= static_cast<unsigned char>(c);
    return acc == 0;
}

} // namespace

namespace sl {
namespace crypto {
namespace base64 {
QByteArray encode(const QByteArray& bytes)
{
    return bytes.toBase64();
}
} // namespace base64

namespace evp_hkdf {
// The expand half of HKDF alone: prk is used directly as the pseudorandom key, with no extract
// step and no salt. Its first 32 bytes count and a shorter one is refused. Any failure gives an
// empty array, which callers detect by size.
QByteArray hkdf_expand(const QByteArray& prk, const QByteArray& info, int size)
{
    if (prk.size() < 32 || size <= 0)
        return QByteArray();
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    QByteArray out(size, '\0');
    size_t len = size_t(size);
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_hkdf_mode(ctx.get(), EVP_PKEY_HKDEF_MODE_EXPAND_ONLY) <= 0 ||
        EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), reinterpret_cast<const unsigned char*>(prk.constData()), 32) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(info.constData()),
                                    info.size()) <= 0 ||
        EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len) <= 0 || len != size_t(size)) {
        wipe(out);
        return QByteArray();
    }
    return out;
}
} // namespace evp_hkdf
} // namespace crypto
} // namespace sl

X25519EncDec::~X25519EncDec()
{
    clearData();
    freeKey();
}

void X25519EncDec::freeKey()
{
    // EVP_PKEY_free accepts null. Clearing the pointer prevents a second free in the destructor
    // and makes derive refuse to work without a key.
    EVP_PKEY_free(m_key);
    m_key = nullptr;
}

QByteArray X25519EncDec::writeTyped(const QByteArray& bytes, bool base64)
{
    if (base64)
        return QByteArray(1, kTypeX25519) + sl::crypto::base64::encode(bytes);
    // The binary form marks itself by the top bit of the type byte: '0' is 0x30, and 0x30 + 0x80
    // is 0xB0.
    return QByteArray(1, char(0xB0)) + bytes;
}

// Undoes writeTyped, telling the two forms apart by the first byte's sign. It doesn't check the
// payload's length: the text "0" alone succeeds with empty bytes, so callers test the size
// themselves.
bool X25519EncDec::readTyped(const QByteArray& text, QByteArray& bytes)
{
    bytes.clear();
    if (text.isEmpty())
        return false;
    const signed char first = static_cast<signed char>(text.at(0));
    if (first > 0) {
        if (first != kTypeX25519)
            return false;
        const QByteArray payload = text.mid(1);
        // Padded base64 comes in groups of four: a 32-byte key is 44 characters, 45 with the type
        // byte.
        if (payload.size() % 4 != 0)
            return false;
        auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        bytes = *decoded;
        return true;
    }
    // Adding 128 modulo 256 strips the top bit again: 0xB0 becomes 0x30. A zero first byte becomes
    // 0x80 and is refused.
    if (char((static_cast<unsigned char>(first) + 128) & 0xff) != kTypeX25519)
        return false;
    bytes = text.mid(1);
    return true;
}

// Makes a new pair at each call, so anything sealed for the previous public key can no longer be
// opened. If generation fails, the old pair stays.
QByteArray X25519EncDec::createPublicKey(bool base64)
{
    PkeyPtr key = generateKey();
    const QByteArray raw = rawPublicKey(key.get());
    if (raw.isEmpty())
        return QByteArray();
    freeKey();
    m_key = key.release();
    // encrypt writes its new public key in this form, whatever form it uses for the cipher text.
    m_lastBase64 = base64;
    m_publicKeyText = writeTyped(raw, base64);
    return m_publicKeyText;
}

// Gives the same key and IV on both sides, as X25519 yields one secret from either private key
// with the opposite public key. On failure key and iv come back empty.
bool X25519EncDec::derive(EVP_PKEY* own, const QByteArray& peerPublicKey, QByteArray& key, QByteArray& iv)
{
    QByteArray peerRaw;
    if (!own || !readTyped(peerPublicKey, peerRaw) || peerRaw.size() != kKeyBytes)
        return false;
    PkeyPtr peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr,
                                             reinterpret_cast<const unsigned char*>(peerRaw.constData()), kKeyBytes));
    if (!peer)
        return false;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(own, nullptr));
    QByteArray secret(kKeyBytes, '\0');
    size_t len = size_t(secret.size());
    const bool agreed = ctx && EVP_PKEY_derive_init(ctx.get()) > 0 && EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) > 0 &&
                        EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()), &len) > 0 &&
                        len == size_t(kKeyBytes) && !allZero(secret);
    if (agreed) {
        // Different info labels turn one secret into unrelated outputs, so the IV, which is sent
        // openly, tells nothing about the key.
        key = sl::crypto::evp_hkdf::hkdf_expand(secret, QByteArrayLiteral("expand key"), kAesKeyBytes);
        iv = sl::crypto::evp_hkdf::hkdf_expand(secret, QByteArrayLiteral("expand iv"), kIvBytes);
    }
    wipe(secret);
    if (!agreed || key.size() != kAesKeyBytes || iv.size() != kIvBytes) {
        wipe(key);
        wipe(iv);
        return false;
    }
    return true;
}

bool X25519EncDec::encrypt(const QByteArray& peerPublicKey, const QByteArray& plaintext, QByteArray& out, bool base64)
{
    // decrypt refuses a message without cipher text bytes, so an empty one is never produced.
    if (plaintext.isEmpty())
        return false;
    // A fresh pair per cipher text: the same key and IV never seal twice.
    // It replaces the held pair only once its cipher text exists.
    PkeyPtr fresh = generateKey();
    const QByteArray freshPublic = rawPublicKey(fresh.get());
    QByteArray key, iv;
    if (freshPublic.isEmpty() || !derive(fresh.get(), peerPublicKey, key, iv))
        return false;
    // For 8 bytes of plain text this is 36 bytes: cipher text at 0, IV at 8, tag at 20. As base64
    // with the type byte it becomes 49 characters.
    QByteArray sealed(plaintext.size() + kIvBytes + kTagBytes, '\0');
    auto* p = reinterpret_cast<unsigned char*>(sealed.data());
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    int n = 0, tail = 0;
    // The order matters: the IV length can be set only once the cipher is chosen, and must be set
    // before the IV is given. The tag exists only after EncryptFinal.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) > 0 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvBytes, nullptr) > 0 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())) > 0 &&
              EVP_EncryptUpdate(ctx.get(), p, &n, reinterpret_cast<const unsigned char*>(plaintext.constData()),
                                plaintext.size()) > 0 &&
              EVP_EncryptFinal_ex(ctx.get(), p + n, &tail) > 0 && n + tail == plaintext.size() &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, p + plaintext.size() + kIvBytes) > 0;
    if (ok) {
        std::copy(iv.constBegin(), iv.constEnd(), sealed.begin() + plaintext.size());
        out = writeTyped(sealed, base64);
        // From here the held pair matches this cipher text, so the peer must be sent the public
        // key as it reads after this call. A failed call leaves pair and text unchanged.
        freeKey();
        m_key = fresh.release();
        m_publicKeyText = writeTyped(freshPublic, m_lastBase64);
    }
    wipe(key);
    wipe(iv);
    wipe(sealed);
    return ok;
}

// Opens a message sealed for the held public key; peerPublicKey is the sender's. out is written
// only on success.
bool X25519EncDec::decrypt(const QByteArray& peerPublicKey, const QByteArray& cipherText, QByteArray& out)
{
    QByteArray key, derivedIv;
    if (!derive(m_key, peerPublicKey, key, derivedIv))
        return false;
    wipe(derivedIv); // the message carries its own IV
    QByteArray bytes;
    if (!readTyped(cipherText, bytes) || bytes.size() <= kIvBytes + kTagBytes) {
        wipe(key);
        return false;
    }
    // The rest after IV and tag: a 36-byte message gives n = 8, with the IV at p + 8 and the tag
    // at p + 20.
    const int n = bytes.size() - kIvBytes - kTagBytes;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    QByteArray plain(n, '\0');
    auto* q = reinterpret_cast<unsigned char*>(plain.data());
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0, tail = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) > 0 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvBytes, nullptr) > 0 &&
                    EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                       p + n) > 0 &&
                    EVP_DecryptUpdate(ctx.get(), q, &len, p, n) > 0 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes,
                                        const_cast<unsigned char*>(p + n + kIvBytes)) > 0 &&
                    EVP_DecryptFinal_ex(ctx.get(), q + len, &tail) > 0;
    wipe(key);
    if (!ok) {
        wipe(plain);
        return false;
    }
    out = QByteArray(plain.constData(), n); // a copy of its own: plain is wiped
    wipe(plain);
    return true;
}

// Drops the public key text but not the key pair, so decrypt still works afterwards.
void X25519EncDec::clearData()
{
    wipe(m_publicKeyText);
}

// The caller owns the object and releases it with freeX25519.
void* createX25519()
{
    return new X25519EncDec;
}

// Not a plain getter: it goes through createPublicKey and so replaces the handle's key pair. A
// null handle gives an empty array.
QByteArray getPublicKey(void* encryptor, bool base64)
{
    return encryptor ? static_cast<X25519EncDec*>(encryptor)->createPublicKey(base64) : QByteArray();
}

bool encrypt(void* encryptor, const QByteArray& peerPublicKey, const QByteArray& plaintext, QByteArray& out, bool base64)
{
    return encryptor && static_cast<X25519EncDec*>(encryptor)->encrypt(peerPublicKey, plaintext, out, base64);
}

bool decrypt(void* encryptor, const QByteArray& peerPublicKey, const QByteArray& cipherText, QByteArray& out)
{
    return encryptor && static_cast<X25519EncDec*>(encryptor)->decrypt(peerPublicKey, cipherText, out);
}

// Clears the text and keeps the object alive; freeX25519 must still follow for a handle from
// createX25519.
void destroyX25519(void* encryptor)
{
    if (encryptor)
        static_cast<X25519EncDec*>(encryptor)->clearData();
}

void freeX25519(void* encryptor)
{
    // The cast back is needed for the destructor to run, which frees the key pair. Deleting null
    // does nothing.
    delete static_cast<X25519EncDec*>(encryptor);
}
