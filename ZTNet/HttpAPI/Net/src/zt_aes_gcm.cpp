#include "zt_aes_gcm.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <openssl/crypto.h>

#include <climits>
#include <cstring>

namespace {

constexpr size_t kIvLen = 12;
constexpr size_t kTagLen = 16;

const EVP_CIPHER* cipher()
{
    // Fetched once: an implicit fetch on every init costs a lookup per block.
    static EVP_CIPHER* c = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return c;
}

// One context per thread and direction that keeps the key schedule of the
// last key: a stream decrypts two blocks per packet under one session key,
// and setting a GCM key up costs about as much as opening a 40 KB block.
struct keyed_ctx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    unsigned char key[32] = {};
    bool keyed = false;
    ~keyed_ctx()
    {
        OPENSSL_cleanse(key, sizeof key);
        EVP_CIPHER_CTX_free(ctx);
    }
};

// Initialises the thread's context of one direction with key and IV.
EVP_CIPHER_CTX* init_ctx(const unsigned char* key, const unsigned char* iv, bool enc)
{
    thread_local keyed_ctx slots[2];
    keyed_ctx& s = slots[enc ? 1 : 0];
    const EVP_CIPHER* c = cipher();
    if (!s.ctx || !c)
        return nullptr;
    if (s.keyed && CRYPTO_memcmp(s.key, key, sizeof s.key) == 0) {
        if (EVP_CipherInit_ex2(s.ctx, nullptr, nullptr, iv, enc ? 1 : 0, nullptr) == 1)
            return s.ctx;
    }
    s.keyed = false;
    if (EVP_CipherInit_ex2(s.ctx, c, key, iv, enc ? 1 : 0, nullptr) != 1)
        return nullptr;
    std::memcpy(s.key, key, sizeof s.key);
    s.keyed = true;
    return s.ctx;
}

bool add_aad(EVP_CIPHER_CTX* ctx, const zt_aad_piece* aad, size_t count, bool enc)
{
    for (size_t i = 0; aad && i < count; ++i) {
        if (!aad[i].data || aad[i].len == 0)
            continue;
        if (aad[i].len > INT_MAX)
            return false;
        int outl = 0;
        int ok = enc ? EVP_EncryptUpdate(ctx, nullptr, &outl, static_cast<const unsigned char*>(aad[i].data),
                                         static_cast<int>(aad[i].len))
                     : EVP_DecryptUpdate(ctx, nullptr, &outl, static_cast<const unsigned char*>(aad[i].data),
                                         static_cast<int>(aad[i].len));
        if (ok != 1)
            return false;
    }
    return true;
}

} // namespace

size_t zt_aes256gcm_encrypt(const unsigned char* key, size_t key_len, const unsigned char* plain,
                            size_t plain_len, unsigned char* out, size_t out_cap,
                            const zt_aad_piece* aad, size_t aad_count)
{
    if (key_len != 32 || !key || !plain || !out || plain_len == 0 || plain_len > INT_MAX ||
        out_cap < plain_len + kIvLen + kTagLen)
        return 0;
    unsigned char iv[kIvLen];
    if (RAND_bytes(iv, sizeof iv) != 1)
        return 0;
    EVP_CIPHER_CTX* ctx = init_ctx(key, iv, true);
    if (!ctx)
        return 0;
    int outl = 0, fin = 0;
    if (!add_aad(ctx, aad, aad_count, true) ||
        EVP_EncryptUpdate(ctx, out, &outl, plain, static_cast<int>(plain_len)) != 1 ||
        EVP_EncryptFinal_ex(ctx, out + outl, &fin) != 1)
        return 0;
    if (static_cast<size_t>(outl + fin) != plain_len)
        return 0;
    unsigned char* tail = out + plain_len;
    for (size_t i = 0; i < kIvLen; ++i)
        tail[i] = iv[i];
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagLen, tail + kIvLen) != 1)
        return 0;
    return plain_len + kIvLen + kTagLen;
}

size_t zt_aes256gcm_decrypt(const unsigned char* key, size_t key_len, const unsigned char* in,
                            size_t in_len, unsigned char* out, size_t out_cap,
                            const zt_aad_piece* aad, size_t aad_count)
{
    if (in_len <= kIvLen + kTagLen || key_len != 32 || !key || !in || !out ||
        out_cap < in_len - kIvLen - kTagLen)
        return 0;
    const size_t n = in_len - kIvLen - kTagLen;
    if (n > INT_MAX)
        return 0;
    // Copy IV and tag first: an in-place decryption must not read them after
    // the plain text was written.
    unsigned char iv[kIvLen], tag[kTagLen];
    for (size_t i = 0; i < kIvLen; ++i)
        iv[i] = in[n + i];
    for (size_t i = 0; i < kTagLen; ++i)
        tag[i] = in[n + kIvLen + i];
    EVP_CIPHER_CTX* ctx = init_ctx(key, iv, false);
    if (!ctx)
        return 0;
    int outl = 0, fin = 0;
    if (!add_aad(ctx, aad, aad_count, false) ||
        EVP_DecryptUpdate(ctx, out, &outl, in, static_cast<int>(n)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagLen, tag) != 1 ||
        EVP_DecryptFinal_ex(ctx, out + outl, &fin) != 1)
        return 0;
    return n;
}
