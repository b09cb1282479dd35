// The low-level SHA calls (deprecated in OpenSSL 3) copy a keyed state
// without allocating.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include "ztpbkdf2.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace {

struct Sha1 {
    using Ctx = SHA_CTX;
    static constexpr int kBlock = SHA_CBLOCK;
    static constexpr int kDigest = SHA_DIGEST_LENGTH;
    static void init(Ctx* c) { SHA1_Init(c); }
    static void update(Ctx* c, const void* d, size_t n) { SHA1_Update(c, d, n); }
    static void final(unsigned char* out, Ctx* c) { SHA1_Final(out, c); }
    static void digest(const unsigned char* d, size_t n, unsigned char* out) { SHA1(d, n, out); }
};

struct Sha256 {
    using Ctx = SHA256_CTX;
    static constexpr int kBlock = SHA256_CBLOCK;
    static constexpr int kDigest = SHA256_DIGEST_LENGTH;
    static void init(Ctx* c) { SHA256_Init(c); }
    static void update(Ctx* c, const void* d, size_t n) { SHA256_Update(c, d, n); }
    static void final(unsigned char* out, Ctx* c) { SHA256_Final(out, c); }
    static void digest(const unsigned char* d, size_t n, unsigned char* out) { SHA256(d, n, out); }
};

template <class H>
QByteArray deriveWith(const QByteArray& secret, const QByteArray& salt, int iterations, int length)
{
    unsigned char key[H::kBlock] = {};
    if (secret.size() > H::kBlock)
        H::digest(reinterpret_cast<const unsigned char*>(secret.constData()), size_t(secret.size()), key);
    else
        std::memcpy(key, secret.constData(), size_t(secret.size()));
    unsigned char pad[H::kBlock];
    typename H::Ctx inner, outer, c;
    for (int i = 0; i < H::kBlock; ++i)
        pad[i] = key[i] ^ 0x36;
    H::init(&inner);
    H::update(&inner, pad, sizeof pad);
    for (int i = 0; i < H::kBlock; ++i)
        pad[i] = key[i] ^ 0x5c;
    H::init(&outer);
    H::update(&outer, pad, sizeof pad);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);

    QByteArray out(length, '\0');
    unsigned char u[H::kDigest], t[H::kDigest];
    for (int at = 0, block = 1; at < length; ++block) {
        const unsigned char index[4] = {uchar(block >> 24), uchar(block >> 16), uchar(block >> 8), uchar(block)};
        c = inner;
        H::update(&c, salt.constData(), size_t(salt.size()));
        H::update(&c, index, sizeof index);
        H::final(u, &c);
        c = outer;
        H::update(&c, u, sizeof u);
        H::final(u, &c);
        std::memcpy(t, u, sizeof t);
        for (int k = 1; k < iterations; ++k) {
            c = inner;
            H::update(&c, u, sizeof u);
            H::final(u, &c);
            c = outer;
            H::update(&c, u, sizeof u);
            H::final(u, &c);
            for (size_t j = 0; j < sizeof t; ++j)
                t[j] ^= u[j];
        }
        const int n = std::min(length - at, int(sizeof t));
        std::memcpy(out.data() + at, t, size_t(n));
        at += n;
    }
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&c, sizeof c);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    return out;
}

} // namespace

QByteArray ZTPbkdf2::derive(Hash hash, const QByteArray& secret, const QByteArray& salt, int iterations, int length)
{
    if (iterations < 1 || length <= 0)
        return QByteArray();
    return hash == Hash::Sha1 ? deriveWith<Sha1>(secret, salt, iterations, length)
                              : deriveWith<Sha256>(secret, salt, iterations, length);
}
