// OpenSSL 3 keeps the SRP helpers only as deprecated calls; they are exactly
// the RFC 5054 formulas the devices use, so we keep using them here alone.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include "srp6/zt_srp6_client.h"

#include "crypto/zt_crypto.h"

#include <cstring>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/srp.h>
#include <vector>

namespace {

// The SRP-6a hashes (RFC 5054 with SHA-1).
struct Sha1 : ztnet::Digest {
    Sha1() : Digest(ztnet::Digest::sha1) {}
};

std::vector<uint8_t> bytes_of(const BIGNUM* v)
{
    std::vector<uint8_t> out(BN_num_bytes(v));
    BN_bn2bin(v, out.data());
    return out;
}

// v as big-endian bytes, left-filled to the byte length of N.
std::vector<uint8_t> pad(const BIGNUM* v, const BIGNUM* N)
{
    std::vector<uint8_t> out(BN_num_bytes(N));
    if (BN_bn2binpad(v, out.data(), int(out.size())) < 0)
        out.clear();
    return out;
}

BIGNUM* from_hex(const string_piece& t)
{
    std::string s(t.data, t.len);
    BIGNUM* b = nullptr;
    if (s.empty() || size_t(BN_hex2bn(&b, s.c_str())) != s.size() || b == nullptr) {
        BN_free(b);
        return nullptr;
    }
    return b;
}

std::string to_hex(const BIGNUM* b)
{
    char* h = BN_bn2hex(b);
    if (!h)
        return std::string();
    std::string s(h);
    OPENSSL_free(h);
    return s;
}

} // namespace

BIGNUM* SRC_Calc_M1(const BIGNUM* N, const BIGNUM* g, const string_piece& identity, const BIGNUM* s,
                    const BIGNUM* A, const BIGNUM* B, const BIGNUM* S)
{
    if (!N || !g || !s || !A || !B || !S)
        return nullptr;
    if (BN_ucmp(s, N) >= 0 || BN_ucmp(A, N) >= 0 || BN_ucmp(B, N) >= 0 || BN_ucmp(S, N) >= 0)
        return nullptr;
    uint8_t hN[20], hg[20], hI[20], m[20];
    Sha1 a;
    a.add(bytes_of(N));
    Sha1 b;
    b.add(bytes_of(g));
    Sha1 c;
    c.add(identity.data, identity.len);
    if (!a.done(hN) || !b.done(hg) || !c.done(hI))
        return nullptr;
    for (int i = 0; i < 20; ++i)
        hN[i] ^= hg[i];
    Sha1 d;
    d.add(hN, 20);
    d.add(hI, 20);
    d.add(pad(s, N));
    d.add(pad(A, N));
    d.add(pad(B, N));
    std::vector<uint8_t> ps = pad(S, N);
    d.add(ps);
    OPENSSL_cleanse(ps.data(), ps.size());
    if (!d.done(m))
        return nullptr;
    return BN_bin2bn(m, 20, nullptr);
}

BIGNUM* SRC_Calc_M2(const BIGNUM* N, const BIGNUM* A, const BIGNUM* M1, const BIGNUM* S)
{
    if (!N || !A || !M1 || !S)
        return nullptr;
    if (BN_ucmp(A, N) >= 0 || BN_ucmp(M1, N) >= 0 || BN_ucmp(S, N) >= 0)
        return nullptr;
    uint8_t m[20];
    Sha1 d;
    d.add(pad(A, N));
    d.add(pad(M1, N));
    std::vector<uint8_t> ps = pad(S, N);
    d.add(ps);
    OPENSSL_cleanse(ps.data(), ps.size());
    if (!d.done(m))
        return nullptr;
    return BN_bin2bn(m, 20, nullptr);
}

zt_srp6_client::zt_srp6_client()
{
    memset(key_, 0, sizeof key_);
    memset(iv_, 0, sizeof iv_);
}

zt_srp6_client::~zt_srp6_client() { clear(); }

void zt_srp6_client::clear()
{
    BN_clear_free(a_);
    BN_clear_free(S_);
    BN_free(A_);
    a_ = A_ = S_ = nullptr;
    ztnet::secure_wipe(password_);
    ztnet::secure_wipe(m1_);
    ztnet::secure_wipe(m2_);
    identity_.clear();
    A_text_.clear();
    OPENSSL_cleanse(key_, sizeof key_);
    OPENSSL_cleanse(iv_, sizeof iv_);
    mode = 0;
}

bool zt_srp6_client::start(const string_piece& identity, const string_piece& password, const char* group,
                           const uint8_t* a, size_t a_len)
{
    if (!identity.data || identity.len == 0 || !password.data)
        return false;
    clear();
    SRP_gN* gN = SRP_get_default_gN(group);
    if (!gN)
        return false;
    N_ = gN->N;
    g_ = gN->g;
    identity_.assign(identity.data, identity.len);
    password_.assign(password.data, password.len);
    uint8_t rnd[32];
    if (!a) {
        if (RAND_priv_bytes(rnd, sizeof rnd) != 1)
            return false;
        a = rnd;
        a_len = sizeof rnd;
    }
    a_ = BN_secure_new();
    bool ok = a_ && BN_bin2bn(a, int(a_len), a_) != nullptr;
    OPENSSL_cleanse(rnd, sizeof rnd);
    if (!ok)
        return false;
    A_ = SRP_Calc_A(a_, N_, g_);
    if (!A_)
        return false;
    A_text_ = to_hex(A_);
    return !A_text_.empty();
}

bool zt_srp6_client::init_user_password(const string_piece& identity, const string_piece& password, const char* group)
{
    return start(identity, password, group, nullptr, 0);
}

bool zt_srp6_client::init_user_password_with_a(const string_piece& identity, const string_piece& password,
                                               const char* group, const uint8_t* a, size_t a_len)
{
    return a && a_len && start(identity, password, group, a, a_len);
}

bool zt_srp6_client::get_A(std::string& out) const
{
    if (!A_)
        return false;
    out = A_text_;
    return true;
}

bool zt_srp6_client::get_M1(const string_piece& B_text, const string_piece& salt_text, std::string& out)
{
    if (!A_ || !B_text.data || !B_text.len || !salt_text.data || !salt_text.len)
        return false;
    BIGNUM* B = from_hex(B_text);
    BIGNUM* s = from_hex(salt_text);
    BIGNUM *u = nullptr, *x = nullptr, *S = nullptr, *M1 = nullptr, *M2 = nullptr;
    bool ok = false;
    if (B && s && BN_ucmp(B, N_) < 0 && !BN_is_zero(B)) {
        u = SRP_Calc_u(A_, B, N_);
        x = u ? SRP_Calc_x(s, identity_.c_str(), password_.c_str()) : nullptr;
        S = x ? SRP_Calc_client_key(N_, B, g_, x, a_, u) : nullptr;
        M1 = S ? SRC_Calc_M1(N_, g_, identity_, s, A_, B, S) : nullptr;
        M2 = M1 ? SRC_Calc_M2(N_, A_, M1, S) : nullptr;
        if (M2) {
            m1_ = to_hex(M1);
            m2_ = to_hex(M2);
            BN_clear_free(S_);
            S_ = S;
            S = nullptr;
            out = m1_;
            ok = !m1_.empty() && !m2_.empty();
        }
    }
    BN_free(B);
    BN_free(s);
    BN_free(u);
    BN_clear_free(x);
    BN_clear_free(S);
    BN_free(M1);
    BN_free(M2);
    return ok;
}

bool zt_srp6_client::authenticated(const string_piece& M2)
{
    if (!M2.data || M2.len == 0 || m2_.empty() || !S_)
        return false;
    if (M2.len != m2_.size() || CRYPTO_memcmp(M2.data, m2_.data(), M2.len) != 0)
        return false;
    // The key area holds S as big-endian bytes; the IV area the bytes its
    // hexadecimal text spells when read backwards.
    std::string T = to_hex(S_);
    OPENSSL_cleanse(key_, sizeof key_);
    OPENSSL_cleanse(iv_, sizeof iv_);
    if (T.empty() || T.size() / 2 > kAreaSize)
        return false;
    zt_string_to_hex(T.data(), T.size(), key_, kAreaSize);
    std::string R(T.rbegin(), T.rend());
    zt_string_to_hex(R.data(), R.size(), iv_, kAreaSize);
    ztnet::secure_wipe(T);
    ztnet::secure_wipe(R);
    return true;
}

void zt_srp6_client::get_key(string_piece& out) const
{
    out = string_piece(reinterpret_cast<const char*>(key_), mode == 4 ? 32 : kAreaSize);
}

void zt_srp6_client::get_key_iv(string_piece& key, string_piece& iv) const
{
    key = string_piece(reinterpret_cast<const char*>(key_), kAreaSize);
    iv = string_piece(reinterpret_cast<const char*>(iv_), kAreaSize);
}
