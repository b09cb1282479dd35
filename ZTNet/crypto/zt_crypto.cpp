#include "crypto/zt_crypto.h"

#include "zt_wire_constants.h"

#include <cstring>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <vector>

namespace {

// One group of k bytes (1..3) through the k-byte bit permutation.
void scramble_group(uint8_t* g, size_t k, uint8_t carry)
{
    const unsigned char* perm = k == 3 ? zt_scramble_perm24 : k == 2 ? zt_scramble_perm16 : zt_scramble_perm8;
    uint32_t v = 0;
    for (size_t j = 0; j < k; ++j)
        v |= uint32_t(g[j]) << (8 * j);
    uint32_t w = 0;
    for (size_t i = 0; i < 8 * k; ++i)
        w |= ((v >> perm[i]) & 1u) << i;
    for (size_t j = 0; j < k; ++j)
        g[j] = uint8_t(w >> (8 * j)) ^ carry;
}

void unscramble_group(uint8_t* g, size_t k, uint8_t carry)
{
    const unsigned char* perm = k == 3 ? zt_scramble_perm24 : k == 2 ? zt_scramble_perm16 : zt_scramble_perm8;
    uint32_t w = 0;
    for (size_t j = 0; j < k; ++j)
        w |= uint32_t(uint8_t(g[j] ^ carry)) << (8 * j);
    uint32_t v = 0;
    for (size_t i = 0; i < 8 * k; ++i)
        v |= ((w >> i) & 1u) << perm[i];
    for (size_t j = 0; j < k; ++j)
        g[j] = uint8_t(v >> (8 * j));
}

} // namespace

void zt_scramble(uint8_t* bytes, size_t len)
{
    uint8_t carry = ZT_SCRAMBLE_SEED;
    for (size_t off = 0; off < len; off += 3) {
        size_t k = len - off < 3 ? len - off : 3;
        scramble_group(bytes + off, k, carry);
        carry = bytes[off + k - 1];
    }
}

void zt_unscramble(uint8_t* bytes, size_t len)
{
    if (len == 0)
        return;
    // From the last group back: each group's carry is the scrambled byte before it.
    size_t off = (len - 1) / 3 * 3;
    for (;;) {
        size_t k = len - off < 3 ? len - off : 3;
        uint8_t carry = off == 0 ? ZT_SCRAMBLE_SEED : bytes[off - 1];
        unscramble_group(bytes + off, k, carry);
        if (off == 0)
            break;
        off -= 3;
    }
}

size_t zt_aes256gcm_encrypt(const uint8_t* key, size_t key_len, const uint8_t* plain, size_t plain_len,
                            uint8_t* out, size_t out_cap, const zt_aad_piece* aad, size_t aad_count)
{
    if (!key || key_len != 32 || !plain || !out || plain_len == 0 || out_cap < plain_len + 28 ||
        plain_len > 0x7FFFFFFF)
        return 0;
    uint8_t iv[12];
    if (RAND_bytes(iv, sizeof iv) != 1)
        return 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return 0;
    size_t result = 0;
    int n = 0;
    bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx, nullptr, nullptr, key, iv) == 1;
    for (size_t i = 0; ok && i < aad_count; ++i)
        if (aad[i].data && aad[i].len)
            ok = EVP_EncryptUpdate(ctx, nullptr, &n, static_cast<const uint8_t*>(aad[i].data), int(aad[i].len)) == 1;
    int outl = 0;
    ok = ok && EVP_EncryptUpdate(ctx, out, &outl, plain, int(plain_len)) == 1;
    int fin = 0;
    ok = ok && EVP_EncryptFinal_ex(ctx, out + outl, &fin) == 1;
    if (ok && size_t(outl + fin) == plain_len) {
        memcpy(out + plain_len, iv, 12);
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, out + plain_len + 12) == 1;
        if (ok)
            result = plain_len + 28;
    }
    EVP_CIPHER_CTX_free(ctx);
    return result;
}

size_t zt_aes256gcm_decrypt(const uint8_t* key, size_t key_len, const uint8_t* in, size_t in_len,
                            uint8_t* out, size_t out_cap, const zt_aad_piece* aad, size_t aad_count)
{
    if (!key || key_len != 32 || !in || !out || in_len <= 28 || out_cap < in_len - 28 || in_len > 0x7FFFFFFF)
        return 0;
    size_t clen = in_len - 28;
    uint8_t iv[12], tag[16];
    memcpy(iv, in + clen, 12);
    memcpy(tag, in + clen + 12, 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return 0;
    int n = 0;
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx, nullptr, nullptr, key, iv) == 1;
    for (size_t i = 0; ok && i < aad_count; ++i)
        if (aad[i].data && aad[i].len)
            ok = EVP_DecryptUpdate(ctx, nullptr, &n, static_cast<const uint8_t*>(aad[i].data), int(aad[i].len)) == 1;
    int outl = 0;
    ok = ok && EVP_DecryptUpdate(ctx, out, &outl, in, int(clen)) == 1;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag) == 1;
    int fin = 0;
    ok = ok && EVP_DecryptFinal_ex(ctx, out + outl, &fin) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        // Never hand out unauthenticated plain text.
        memset(out, 0, clen);
        return 0;
    }
    return clen;
}

bool zt_hex_to_string(const uint8_t* bytes, size_t count, char* text, size_t capacity)
{
    static const char digits[] = "0123456789ABCDEF";
    if (!bytes || !text || count == 0 || 2 * count >= capacity)
        return false;
    for (size_t i = 0; i < count; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    text[2 * count] = 0;
    return true;
}

void zt_string_to_hex(const char* text, size_t len, uint8_t* bytes, size_t capacity)
{
    if (!text || !bytes || len == 0 || len % 2 || len > 2 * capacity)
        return;
    memset(bytes, 0, len / 2);
    auto val = [](char c) -> uint8_t {
        uint8_t u = uint8_t(c);
        if (u > '9')
            u = uint8_t(u + 9);
        return u & 15;
    };
    for (size_t i = 0; i < len / 2; ++i)
        bytes[i] = uint8_t(val(text[2 * i]) << 4 | val(text[2 * i + 1]));
}

namespace ztnet {

bool aes128_ofb(const uint8_t key[16], const uint8_t iv[16], uint8_t* data, size_t len)
{
    if (len == 0)
        return true;
    if (len > 0x7FFFFFFF)
        return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    int outl = 0, fin = 0;
    bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_128_ofb(), nullptr, key, iv) == 1 &&
              EVP_EncryptUpdate(ctx, data, &outl, data, int(len)) == 1 &&
              EVP_EncryptFinal_ex(ctx, data + outl, &fin) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

std::string sha1_hex_upper(const zt_aad_piece* pieces, size_t count)
{
    uint8_t d[20] = {};
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    if (!c)
        return std::string();
    bool ok = EVP_DigestInit_ex(c, EVP_sha1(), nullptr) == 1;
    for (size_t i = 0; ok && i < count; ++i)
        if (pieces[i].data && pieces[i].len)
            ok = EVP_DigestUpdate(c, pieces[i].data, pieces[i].len) == 1;
    ok = ok && EVP_DigestFinal_ex(c, d, nullptr) == 1;
    EVP_MD_CTX_free(c);
    if (!ok)
        return std::string();
    char text[41];
    zt_hex_to_string(d, 20, text, sizeof text);
    return text;
}

void secure_wipe(void* p, size_t n)
{
    if (p && n)
        OPENSSL_cleanse(p, n);
}

void secure_wipe(std::string& s)
{
    if (!s.empty())
        OPENSSL_cleanse(&s[0], s.size());
    s.clear();
}

} // namespace ztnet
