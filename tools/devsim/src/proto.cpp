/*
 * Turns plain fields and buffers into the device's wire forms and back: chained bit scrambling,
 * digests, hex text, AES through OpenSSL and the frame head. The cipher helpers keep no state
 * between calls and report failure by a false or empty result. SrpServer instead carries one
 * handshake across calls: start() derives the verifier and B, verify() computes the shared secret
 * S from the client's A, and key() and iv() are cut from the hex text of S, so they are empty
 * until then.
 */
#include "proto.h"
#include "wire_values.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/srp.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

namespace zt_devsim {

namespace {

// k is 1, 2 or 3. Each table has to name every bit from 0 to 8 * k - 1 exactly once, or the
// inverse could not restore the group.
const unsigned char* table_for(size_t k)
{
    return k == 3 ? wire::kScramble24 : k == 2 ? wire::kScramble16 : wire::kScramble8;
}

// One group of k bytes; `chain` is the scrambled byte in front of it.
void permute(uint8_t* p, size_t k, uint8_t chain, bool inverse)
{
    const unsigned char* table = table_for(k);
    // The group is read as one little-endian number, so bit 8 is the lowest bit of p[1]. On the
    // way back the chain byte comes off here, before the bits move, because scrambling put it on
    // last.
    uint32_t in = 0;
    for (size_t j = 0; j < k; ++j)
        in |= uint32_t(inverse ? uint8_t(p[j] ^ chain) : p[j]) << (8 * j);
    uint32_t out = 0;
    for (size_t i = 0; i < 8 * k; ++i) {
        if (inverse)
            out |= ((in >> i) & 1u) << table[i];
        else
            out |= ((in >> table[i]) & 1u) << i;
    }
    for (size_t j = 0; j < k; ++j)
        p[j] = inverse ? uint8_t(out >> (8 * j)) : uint8_t(uint8_t(out >> (8 * j)) ^ chain);
}

// Works in groups of three bytes with a shorter last one: 7 bytes give groups of 3, 3 and 1.
// Unscrambling needs the same start and length, since both fix the group borders.
void scramble_range(uint8_t* p, size_t n, bool inverse)
{
    if (n == 0)
        return;
    if (!inverse) {
        for (size_t i = 0; i < n; i += 3) {
            const size_t k = std::min<size_t>(3, n - i);
            permute(p + i, k, i ? p[i - 1] : wire::kScrambleSeed, false);
        }
        return;
    }
    // Backwards, so the byte each group chains on is still scrambled.
    for (size_t i = (n - 1) / 3 * 3;; i -= 3) {
        const size_t k = std::min<size_t>(3, n - i);
        permute(p + i, k, i ? p[i - 1] : wire::kScrambleSeed, true);
        // i is unsigned, so the loop has to end here: stepping down from 0 would wrap to a huge
        // offset.
        if (i == 0)
            break;
    }
}

} // namespace

// An all-zero field gives year 0 and month -1, long before 1970, and so returns 0. One day after
// the epoch gives 86400 * 1000000.
uint64_t get_datetime_us(const uint8_t* p)
{
    std::tm tm{};
    tm.tm_year = get_u16(p) - 1900;
    tm.tm_mon = p[2] - 1;
    tm.tm_mday = p[3];
    tm.tm_hour = p[4];
    tm.tm_min = p[5];
    tm.tm_sec = p[6];
    const time_t t = timegm(&tm);
    return t > 0 ? uint64_t(t) * 1000000ull : 0;
}

void scramble(uint8_t* p, size_t n) { scramble_range(p, n, false); }
void unscramble(uint8_t* p, size_t n) { scramble_range(p, n, true); }

Bytes sha1(const Bytes& data)
{
    Bytes d(SHA_DIGEST_LENGTH);
    SHA1(data.data(), data.size(), d.data());
    return d;
}

Bytes sha256(const void* data, size_t n)
{
    Bytes d(SHA256_DIGEST_LENGTH);
    SHA256(static_cast<const uint8_t*>(data), n, d.data());
    return d;
}

static std::string hex_of(const uint8_t* p, size_t n, const char* digits)
{
    std::string s(2 * n, '0');
    for (size_t i = 0; i < n; ++i) {
        s[2 * i] = digits[p[i] >> 4];
        s[2 * i + 1] = digits[p[i] & 15];
    }
    return s;
}
std::string hex_upper(const uint8_t* p, size_t n) { return hex_of(p, n, "0123456789ABCDEF"); }
std::string hex_lower(const uint8_t* p, size_t n) { return hex_of(p, n, "0123456789abcdef"); }

// An odd length leaves out untouched, but a non-digit is found only after out was resized and
// partly filled, so use out only on true. Empty text succeeds with no bytes. "4f" sets 0x40 first
// and then ORs in 0x0F.
bool parse_hex(const std::string& text, Bytes& out)
{
    if (text.size() % 2)
        return false;
    out.assign(text.size() / 2, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        int v = (c >= '0' && c <= '9') ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (v < 0)
            return false;
        out[i / 2] = uint8_t(out[i / 2] | (i % 2 ? v : v << 4));
    }
    return true;
}

// A failed draw returns an empty vector, which callers detect by its size.
Bytes random_bytes(size_t n)
{
    Bytes b(n);
    if (n && RAND_bytes(b.data(), int(n)) != 1)
        b.clear();
    return b;
}

// OFB XORs the data with a key stream, so the encrypt calls serve both directions and no padding
// is added. On false the buffer may already be partly changed.
bool aes128_ofb(const uint8_t key[16], const uint8_t iv[16], uint8_t* p, size_t n)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0, fin = 0;
    return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ofb(), nullptr, key, iv) == 1 &&
           EVP_EncryptUpdate(ctx.get(), p, &len, p, int(n)) == 1 &&
           EVP_EncryptFinal_ex(ctx.get(), p + len, &fin) == 1 && size_t(len + fin) == n;
}

// A 100-byte text gives 128 bytes: ciphertext at 0, IV at 100, tag at 112. GCM needs a new IV for
// each message under one key, so a caller that passes fixed_iv (12 bytes) takes on that duty.
Bytes gcm_encrypt(const Bytes& key, const uint8_t* plain, size_t n, std::initializer_list<Range> aad,
                  const uint8_t* fixed_iv)
{
    if (key.size() != 32 || n == 0)
        return {};
    Bytes iv = fixed_iv ? Bytes(fixed_iv, fixed_iv + 12) : random_bytes(12);
    if (iv.size() != 12)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    Bytes out(n + kGcmExtra);
    int len = 0;
    // The cipher is chosen first without key or IV, because the IV length has to be set before the
    // IV is loaded.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), iv.data()) != 1)
        return {};
    // A null output pointer marks the bytes as authenticated only. All of them must go in before
    // the text.
    for (const Range& r : aad)
        if (r.n && EVP_EncryptUpdate(ctx.get(), nullptr, &len, r.p, int(r.n)) != 1)
            return {};
    if (EVP_EncryptUpdate(ctx.get(), out.data(), &len, plain, int(n)) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + len, &len) != 1)
        return {};
    std::memcpy(out.data() + n, iv.data(), 12);
    // The tag exists only once EncryptFinal has run.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, out.data() + n + 12) != 1)
        return {};
    return out;
}

// plain is filled before the tag is checked, so its content counts only when the result is true. A
// block of 28 bytes or fewer holds no text and is refused, matching gcm_encrypt(), which refuses
// empty text.
bool gcm_decrypt(const Bytes& key, const uint8_t* block, size_t n, std::initializer_list<Range> aad, Bytes& plain)
{
    if (key.size() != 32 || n <= kGcmExtra)
        return false;
    size_t m = n - kGcmExtra;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    plain.assign(m, 0);
    int len = 0;
    // The control call that sets the tag takes a non-const pointer, hence this copy.
    Bytes tag(block + m + 12, block + n);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), block + m) != 1)
        return false;
    for (const Range& r : aad)
        if (r.n && EVP_DecryptUpdate(ctx.get(), nullptr, &len, r.p, int(r.n)) != 1)
            return false;
    if (EVP_DecryptUpdate(ctx.get(), plain.data(), &len, block, int(m)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) != 1)
        return false;
    return EVP_DecryptFinal_ex(ctx.get(), plain.data() + len, &len) == 1;
}

// ---------------------------------------------------------------------------
// SRP-6 server

namespace {
using BnPtr = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;
BnPtr bn() { return BnPtr(BN_new(), BN_clear_free); }
BnPtr bn_bin(const Bytes& b) { return BnPtr(BN_bin2bn(b.data(), int(b.size()), nullptr), BN_clear_free); }

// Shortest big-endian form: leading zero bytes are gone, and zero gives no bytes.
Bytes to_bin(const BIGNUM* v)
{
    Bytes b(BN_num_bytes(v));
    BN_bn2bin(v, b.data());
    return b;
}
// Fixed-width form with zeros in front. A value wider than len comes back as all zeros, not
// truncated.
Bytes pad(const BIGNUM* v, size_t len)
{
    Bytes b(len, 0);
    if (size_t(BN_num_bytes(v)) <= len)
        BN_bn2binpad(v, b.data(), int(len));
    return b;
}
std::string to_hex(const BIGNUM* v)
{
    char* h = BN_bn2hex(v);
    std::string s = h ? h : "";
    OPENSSL_free(h);
    return s;
}
// BN_hex2bn returns how many characters it used, so a count below the text's length means a
// non-hex character.
bool from_hex(const std::string& s, BnPtr& out)
{
    if (s.empty())
        return false;
    BIGNUM* v = nullptr;
    if (BN_hex2bn(&v, s.c_str()) != int(s.size()))
    {
        BN_free(v);
        return false;
    }
    out.reset(v);
    return true;
}
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes r;
    for (const Bytes& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}
} // namespace

struct SrpServer::Impl {
    // N and g point into OpenSSL's built-in group and are not freed here; the other numbers are
    // owned and wiped on release.
    const BIGNUM* N = nullptr;
    const BIGNUM* g = nullptr;
    std::string identity;
    BnPtr s = bn(), v = bn(), b = bn(), B = bn(), S = bn(), M1 = bn();
    size_t nlen = 0;
    BN_CTX* ctx = BN_CTX_new();
    ~Impl() { BN_CTX_free(ctx); }
};

SrpServer::SrpServer() : d_(new Impl) {}
SrpServer::~SrpServer() { delete d_; }

std::string SrpServer::N_hex()
{
    SRP_gN* gN = SRP_get_default_gN("1024");
    return gN ? to_hex(gN->N) : "";
}

bool SrpServer::start(const std::string& identity, const std::string& password, const Bytes& salt, const Bytes& b)
{
    SRP_gN* gN = SRP_get_default_gN("1024");
    if (!gN || !d_->ctx)
        return false;
    d_->N = gN->N;
    d_->g = gN->g;
    d_->nlen = BN_num_bytes(d_->N);
    d_->identity = identity;
    Bytes s = salt;
    if (s.empty()) {
        // A leading zero byte would not survive the client's text round trip.
        do s = random_bytes(16); while (!s.empty() && s[0] == 0);
    }
    Bytes bb = b.empty() ? random_bytes(32) : b;
    if (s.empty() || bb.empty())
        return false;
    d_->s = bn_bin(s);
    d_->b = bn_bin(bb);
    // x = H(s | H(I ":" P)), v = g^x
    Bytes inner = sha1(cat({Bytes(identity.begin(), identity.end()), Bytes{':'}, Bytes(password.begin(), password.end())}));
    // The salt is hashed from its number form, so leading zero bytes of a given salt do not count.
    BnPtr x = bn_bin(sha1(cat({to_bin(d_->s.get()), inner})));
    // k = H(N | PAD(g)) and B = k * v + g^b mod N.
    BnPtr k = bn_bin(sha1(cat({to_bin(d_->N), pad(d_->g, d_->nlen)})));
    BnPtr gb = bn(), kv = bn();
    if (!BN_mod_exp(d_->v.get(), d_->g, x.get(), d_->N, d_->ctx) ||
        !BN_mod_exp(gb.get(), d_->g, d_->b.get(), d_->N, d_->ctx) ||
        !BN_mod_mul(kv.get(), k.get(), d_->v.get(), d_->N, d_->ctx) ||
        !BN_mod_add(d_->B.get(), kv.get(), gb.get(), d_->N, d_->ctx))
        return false;
    B_hex_ = to_hex(d_->B.get());
    salt_hex_ = to_hex(d_->s.get());
    // Results of an earlier handshake must go, or key() and iv() would still return its secret.
    M1_hex_.clear(); M2_hex_.clear(); S_hex_.clear();
    return true;
}

bool SrpServer::verify(const std::string& A_hex, const std::string& M1_hex)
{
    BnPtr A = bn();
    if (!d_->N || !from_hex(A_hex, A))
        return false;
    BnPtr r = bn();
    // With A a multiple of N, S would be 0 whatever the password is.
    if (!BN_nnmod(r.get(), A.get(), d_->N, d_->ctx) || BN_is_zero(r.get()) || BN_cmp(A.get(), d_->N) >= 0)
        return false;
    size_t L = d_->nlen;
    // Both numbers are padded to the 128 bytes of N, so a short A or B does not shift the hashed
    // bytes.
    BnPtr u = bn_bin(sha1(cat({pad(A.get(), L), pad(d_->B.get(), L)})));
    // S = (A * v^u)^b mod N
    BnPtr vu = bn(), t = bn();
    if (!BN_mod_exp(vu.get(), d_->v.get(), u.get(), d_->N, d_->ctx) ||
        !BN_mod_mul(t.get(), A.get(), vu.get(), d_->N, d_->ctx) ||
        !BN_mod_exp(d_->S.get(), t.get(), d_->b.get(), d_->N, d_->ctx))
        return false;
    Bytes hN = sha1(to_bin(d_->N)), hg = sha1(to_bin(d_->g));
    for (size_t i = 0; i < hN.size(); ++i)
        hN[i] ^= hg[i];
    Bytes hI = sha1(Bytes(d_->identity.begin(), d_->identity.end()));
    // pad() puts 108 zero bytes in front of the 20-byte M1 before it goes into M2.
    d_->M1 = bn_bin(sha1(cat({hN, hI, pad(d_->s.get(), L), pad(A.get(), L), pad(d_->B.get(), L), pad(d_->S.get(), L)})));
    BnPtr M2 = bn_bin(sha1(cat({pad(A.get(), L), pad(d_->M1.get(), L), pad(d_->S.get(), L)})));
    M1_hex_ = to_hex(d_->M1.get());
    M2_hex_ = to_hex(M2.get());
    S_hex_ = to_hex(d_->S.get());
    // Text comparison: the client has to send upper-case digits without leading zero bytes. M2 and
    // S are set even on a mismatch, so the result must be checked before they are used.
    return M1_hex == M1_hex_;
}

Bytes SrpServer::key() const
{
    Bytes k;
    parse_hex(S_hex_, k);
    return k;
}

// The hex digits are reversed, not the bytes: "12AB" becomes "BA21", that is 0xBA, 0x21.
Bytes SrpServer::iv() const
{
    std::string r(S_hex_.rbegin(), S_hex_.rend());
    Bytes v;
    parse_hex(r, v);
    return v;
}

// A payload of 1000 bytes gives a 1040-byte frame with E8 03 00 00 at offset 12.
Bytes make_frame(const FrameInfo& f, const Bytes& payload)
{
    Bytes b(40 + payload.size(), 0);
    uint8_t* p = b.data();
    std::memcpy(p, "ZTFm", 4);
    p[4] = uint8_t(f.kind);
    // Only seven bits go out: channel 0x85 is written as 5.
    p[5] = f.codec;
    p[6] = uint8_t(f.channel & 0x7F);
    p[7] = f.flags;
    put_u32(p + 8, uint32_t(f.number));
    put_u32(p + 12, uint32_t(payload.size()));
    put_u64(p + 16, f.time_us);
    put_u64(p + 24, f.pts_us);
    put_u16(p + 32, f.width);
    put_u16(p + 34, f.height);
    p[36] = f.fps;
    p[37] = 1;
    put_u16(p + 38, f.word38);
    std::copy(payload.begin(), payload.end(), b.begin() + 40);
    return b;
}

} // namespace zt_devsim
