/*
 * Implements the protocol's byte transformations, with OpenSSL doing the ciphers and digests.
 * Scrambling works on groups of three bytes chained through the last scrambled byte, so its
 * inverse has to walk backwards. The GCM pair shares init_ctx, which hands out a context owned by
 * the calling thread, and add_aad, which must run before any text is processed. Failures come back
 * as 0, false or an empty string where a function has a result to report them with.
 */
#include "crypto/zt_crypto.h"

#include "zt_wire_constants.h"

#include <climits>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <vector>

namespace {

// One group of k bytes (1..3) through the k-byte bit permutation.
void scramble_group(uint8_t* g, size_t k, uint8_t carry)
{
    // The table follows the group's length, so bits never leave a short last group: 7 bytes are
    // handled as groups of 3, 3 and 1.
    const unsigned char* perm = k == 3 ? zt_scramble_perm24 : k == 2 ? zt_scramble_perm16 : zt_scramble_perm8;
    // The first byte goes into the lowest bits: 01 02 03 becomes 0x030201.
    uint32_t v = 0;
    for (size_t j = 0; j < k; ++j)
        v |= uint32_t(g[j]) << (8 * j);
    // Output bit i is taken from input bit perm[i]; unscramble_group uses the same table in the
    // other direction.
    uint32_t w = 0;
    for (size_t i = 0; i < 8 * k; ++i)
        w |= ((v >> perm[i]) & 1u) << i;
    // The carry is applied after the permutation, to every byte of the group.
    for (size_t j = 0; j < k; ++j)
        g[j] = uint8_t(w >> (8 * j)) ^ carry;
}

// Undoes scramble_group in reverse order: first the carry is removed, then bit i returns to
// position perm[i]. This is exact only while each table names every bit position once.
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
        // The next group depends on this group's last scrambled byte, so a changed byte affects
        // the groups after it.
        carry = bytes[off + k - 1];
    }
}

void zt_unscramble(uint8_t* bytes, size_t len)
{
    // Without this return, len - 1 would wrap around below.
    if (len == 0)
        return;
    // From the last group back: each group's carry is the scrambled byte before it.
    size_t off = (len - 1) / 3 * 3;
    // For 7 bytes the offsets are 6, 3, 0; for 6 bytes they are 3, 0. Going backwards keeps
    // bytes[off - 1] scrambled until it has served as carry.
    for (;;) {
        size_t k = len - off < 3 ? len - off : 3;
        uint8_t carry = off == 0 ? ZT_SCRAMBLE_SEED : bytes[off - 1];
        unscramble_group(bytes + off, k, carry);
        // off is unsigned, so the end is tested before the subtraction.
        if (off == 0)
            break;
        off -= 3;
    }
}

namespace {

// --- AES-256-GCM ---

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
        // Runs when the thread ends, so the key copy does not outlive it.
        OPENSSL_cleanse(key, sizeof key);
        EVP_CIPHER_CTX_free(ctx);
    }
};

// Initialises the thread's context of one direction with key and IV.
EVP_CIPHER_CTX* init_ctx(const unsigned char* key, const unsigned char* iv, bool enc)
{
    // Separate slots let a thread alternate between encrypting and decrypting without setting up
    // the key each time. The context stays owned by the slot; callers must not free it.
    thread_local keyed_ctx slots[2];
    keyed_ctx& s = slots[enc ? 1 : 0];
    const EVP_CIPHER* c = cipher();
    if (!s.ctx || !c)
        return nullptr;
    // The keyed flag keeps the buffer's initial contents from passing as a key already set.
    if (s.keyed && CRYPTO_memcmp(s.key, key, sizeof s.key) == 0) {
        // A null cipher and key leave the key schedule in place and replace only the IV. If that
        // fails, the full setup below is tried.
        if (EVP_CipherInit_ex2(s.ctx, nullptr, nullptr, iv, enc ? 1 : 0, nullptr) == 1)
            return s.ctx;
    }
    // Cleared first, so a failed setup cannot leave s.key claiming a schedule the context does not
    // hold.
    s.keyed = false;
    if (EVP_CipherInit_ex2(s.ctx, c, key, iv, enc ? 1 : 0, nullptr) != 1)
        return nullptr;
    std::memcpy(s.key, key, sizeof s.key);
    s.keyed = true;
    return s.ctx;
}

// A null output pointer makes EVP treat the input as authenticated data. Only the joined bytes
// count, not where the pieces are split, so both sides must supply the same bytes in the same
// order.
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
    // 100 plain bytes need room for 128. The INT_MAX limit comes from the int lengths of EVP.
    if (key_len != 32 || !key || !plain || !out || plain_len == 0 || plain_len > INT_MAX ||
        out_cap < plain_len + kIvLen + kTagLen)
        return 0;
    unsigned char iv[kIvLen];
    // GCM loses its protection when an IV repeats under one key, so each message draws a new one.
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
    // The tag exists only after the final call.
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagLen, tail + kIvLen) != 1)
        return 0;
    return plain_len + kIvLen + kTagLen;
}

size_t zt_aes256gcm_decrypt(const unsigned char* key, size_t key_len, const unsigned char* in,
                            size_t in_len, unsigned char* out, size_t out_cap,
                            const zt_aad_piece* aad, size_t aad_count)
{
    // The length test comes first so that the subtraction cannot wrap; the shortest accepted input
    // is 29 bytes, one of them ciphertext.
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
    // The tag must be set before the final call, which compares it. By then the plain text is
    // already in out, so a mismatch has to wipe it; after a failed in-place call the ciphertext is
    // gone too.
    if (!add_aad(ctx, aad, aad_count, false) ||
        EVP_DecryptUpdate(ctx, out, &outl, in, static_cast<int>(n)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagLen, tag) != 1 ||
        EVP_DecryptFinal_ex(ctx, out + outl, &fin) != 1) {
        // Never hand out unauthenticated plain text.
        OPENSSL_cleanse(out, n);
        return 0;
    }
    return n;
}

bool zt_hex_to_string(const uint8_t* bytes, size_t count, char* text, size_t capacity)
{
    static const char digits[] = "0123456789ABCDEF";
    // The strict comparison leaves room for the zero: 20 bytes need a capacity of 41.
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
    // The low four bits of '0' to '9' are the value. Letters get 9 added first: 'A' (0x41) becomes
    // 0x4A and 'a' (0x61) becomes 0x6A, both giving 10. Other characters are not rejected.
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

// OFB XORs the data with a key stream, so the length stays the same and no padding is added.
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

Digest::Digest(Kind kind) : ctx_(EVP_MD_CTX_new())
{
    ok_ = ctx_ && EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), kind == sha1 ? EVP_sha1() : EVP_sha256(),
                                    nullptr) == 1;
}

Digest::~Digest() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

// A failed step leaves ok_ false, so later ranges are ignored and done reports the failure.
void Digest::add(const void* p, size_t n)
{
    if (ok_ && p && n)
        ok_ = EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), p, n) == 1;
}

bool Digest::done(uint8_t* out)
{
    return ok_ && EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), out, nullptr) == 1;
}

std::string sha1_hex_upper(const zt_aad_piece* pieces, size_t count)
{
    Digest d(Digest::sha1);
    for (size_t i = 0; i < count; ++i)
        d.add(pieces[i].data, pieces[i].len);
    uint8_t md[20];
    if (!d.done(md))
        return std::string();
    char text[41];
    zt_hex_to_string(md, 20, text, sizeof text);
    return text;
}

void secure_wipe(void* p, size_t n)
{
    if (p && n)
        OPENSSL_cleanse(p, n);
}

void secure_wipe(std::string& s)
{
    // The bytes are wiped before clear, which only resets the length and may leave them in memory.
    if (!s.empty())
        OPENSSL_cleanse(&s[0], s.size());
    s.clear();
}

} // namespace ztnet

namespace zt {

void sha256(const std::string& text, std::string& out)
{
    ztnet::Digest s(ztnet::Digest::sha256);
    s.add(text.data(), text.size());
    uint8_t d[32] = {};
    s.done(d);
    // Lower case, unlike zt_hex_to_string, so the two texts differ for the same bytes.
    static const char digits[] = "0123456789abcdef";
    out.assign(64, '0');
    for (int i = 0; i < 32; ++i) {
        out[2 * i] = digits[d[i] >> 4];
        out[2 * i + 1] = digits[d[i] & 15];
    }
}

} // namespace zt
