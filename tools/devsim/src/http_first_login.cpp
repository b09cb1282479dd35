/*
 * Plays the device's half of a key exchange that carries the first password. The constructor makes
 * one X25519 key pair for the object's life; handle() gives out its public half with a sequence
 * number and later takes a password sealed under a key derived from it, which open() recovers
 * through read_typed() and hkdf_expand(). A client therefore fetches the transfer key before it
 * sends an encrypted password. The sequence number and installed password are shared under mu_,
 * while the key pair is only read after construction and needs no lock.
 */
#include "http_first_login.h"
#include "base64_text.h"
#include "json_text.h"

#include <json/json.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <cstring>
#include <vector>

namespace zt_devsim {

namespace {

using Bytes = std::vector<unsigned char>;

// Typed text of type "0" in Base64 ("0" + Base64), or raw (0xB0 + bytes).
bool read_typed(const std::string& t, Bytes& out)
{
    if (t.empty())
        return false;
    if (static_cast<unsigned char>(t[0]) == 0xB0) {
        out.assign(t.begin() + 1, t.end());
        return true;
    }
    if (t[0] != '0')
        return false;
    const std::string b = t.substr(1);
    if (b.size() % 4)
        return false;
    out.assign(b.size() / 4 * 3 + 1, 0);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(b.data()), int(b.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts each '=' as a decoded zero byte, so the padding is taken off by hand:
    // a 32-byte key comes as 44 characters with one '=', decodes to 33 bytes and is cut to 32.
    size_t pad = 0;
    for (size_t i = b.size(); i > 0 && b[i - 1] == '='; --i)
        ++pad;
    out.resize(size_t(n) - pad);
    return true;
}

// Runs only the expand half of HKDF-SHA256, taking prk as the pseudorandom key with no extract
// step. Exactly 32 bytes of prk are read, so the caller must supply at least that many. The label
// "key" gives the info text "expand key", which the client must use too or the two keys differ.
bool hkdf_expand(const Bytes& prk, const std::string& label, size_t n, Bytes& out)
{
    EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    const std::string info = "expand " + label;
    out.assign(n, 0);
    size_t len = n;
    const bool ok = c && EVP_PKEY_derive_init(c) > 0 && EVP_PKEY_CTX_hkdf_mode(c, EVP_PKEY_HKDEF_MODE_EXPAND_ONLY) > 0 &&
                    EVP_PKEY_CTX_set_hkdf_md(c, EVP_sha256()) > 0 &&
                    EVP_PKEY_CTX_set1_hkdf_key(c, prk.data(), 32) > 0 &&
                    EVP_PKEY_CTX_add1_hkdf_info(c, reinterpret_cast<const unsigned char*>(info.data()), int(info.size())) > 0 &&
                    EVP_PKEY_derive(c, out.data(), &len) > 0 && len == n;
    EVP_PKEY_CTX_free(c);
    return ok;
}

} // namespace

struct FirstLoginFlow::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

// Without a generated key pkey stays null; handle() then answers 500 to the key request and open()
// returns false.
FirstLoginFlow::FirstLoginFlow()
    : key_(new Key)
{
    EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
    if (c && EVP_PKEY_keygen_init(c) > 0)
        EVP_PKEY_keygen(c, &key_->pkey);
    EVP_PKEY_CTX_free(c);
}

FirstLoginFlow::~FirstLoginFlow() = default;

std::optional<std::string> FirstLoginFlow::password() const
{
    std::lock_guard<std::mutex> lk(mu_);
    return password_;
}

bool FirstLoginFlow::open(const std::string& peer_key, const std::string& cipher, std::string& plain) const
{
    Bytes peer, data;
    if (!key_->pkey || !read_typed(peer_key, peer) || peer.size() != 32 || !read_typed(cipher, data) || data.size() <= 28)
        return false;
    EVP_PKEY* pp = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer.data(), peer.size());
    EVP_PKEY_CTX* c = pp ? EVP_PKEY_CTX_new(key_->pkey, nullptr) : nullptr;
    Bytes secret(32);
    size_t slen = secret.size();
    bool ok = c && EVP_PKEY_derive_init(c) > 0 && EVP_PKEY_derive_set_peer(c, pp) > 0 &&
              EVP_PKEY_derive(c, secret.data(), &slen) > 0 && slen >= 32;
    EVP_PKEY_CTX_free(c);
    EVP_PKEY_free(pp);
    Bytes key;
    if (!ok || !hkdf_expand(secret, "key", 32, key))
        return false;
    // The last 28 bytes are a 12-byte nonce followed by a 16-byte tag. With 40 bytes in data, n is
    // 12, the nonce starts at 12 and the tag at 24. The size check above keeps n at 1 or more.
    const size_t n = data.size() - 28;
    EVP_CIPHER_CTX* g = EVP_CIPHER_CTX_new();
    Bytes out(n + 16);
    int l1 = 0, l2 = 0;
    // The cipher is chosen first, then the nonce length, and only then are key and nonce loaded.
    // The tag must be in place before the final call, which is where GCM compares it. plain is
    // written only after that succeeds, so a failed open leaves the caller's text as it was.
    ok = g && EVP_DecryptInit_ex(g, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) > 0 &&
         EVP_CIPHER_CTX_ctrl(g, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) > 0 &&
         EVP_DecryptInit_ex(g, nullptr, nullptr, key.data(), data.data() + n) > 0 &&
         EVP_DecryptUpdate(g, out.data(), &l1, data.data(), int(n)) > 0 &&
         EVP_CIPHER_CTX_ctrl(g, EVP_CTRL_GCM_SET_TAG, 16, data.data() + n + 12) > 0 &&
         EVP_DecryptFinal_ex(g, out.data() + l1, &l2) > 0;
    EVP_CIPHER_CTX_free(g);
    if (!ok)
        return false;
    plain.assign(reinterpret_cast<const char*>(out.data()), size_t(l1 + l2));
    return true;
}

std::optional<std::pair<int, std::string>> FirstLoginFlow::handle(const std::string& path, const std::string& body,
                                                                  const std::string& user, bool first_login, bool clear)
{
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["result"] = "success";
    if (path == "/API/AccountRules/Get") {
        Json::Value& p = root["data"]["password"];
        p["min_length"] = 8;
        p["max_length"] = 16;
        p["not_same_username"] = true;
        p["character_combinations_num"] = 2;
        Json::Value kinds(Json::arrayValue);
        for (const char* k : {"digit", "alpha", "ALPHA", "special"})
            kinds.append(k);
        p["character_combinations"] = kinds;
        p["deny_password"] = Json::Value(Json::arrayValue);
        p["special"] = "!@#$%^&*";
        (void)user;
        return std::make_pair(200, json_text(root));
    }
    if (path == "/API/Login/TransKey/Get") {
        Bytes pub(32);
        size_t n = pub.size();
        if (!key_->pkey || EVP_PKEY_get_raw_public_key(key_->pkey, pub.data(), &n) <= 0)
            return std::make_pair(500, std::string());
        Json::Value k(Json::objectValue);
        {
            std::lock_guard<std::mutex> lk(mu_);
            // Each request moves the number on while the key stays the same. After two requests
            // seq_ is 2, and a set that still quotes 1 is refused.
            k["seq"] = ++seq_;
        }
        k["key"] = "0" + base64_text(pub);
        root["data"]["Key_lists"].append(k);
        return std::make_pair(200, json_text(root));
    }
    if (path == "/API/FirstLogin/Password/Set") {
        Json::Value req;
        Json::CharReaderBuilder b;
        std::string errors;
        std::unique_ptr<Json::CharReader> r(b.newCharReader());
        std::string plain;
        // first_login is tested first, so an initialised device refuses without parsing the body.
        bool ok = first_login && r->parse(body.data(), body.data() + body.size(), &req, &errors) && req.isObject();
        const Json::Value& enc = ok ? req["data"]["base_enc_password"] : Json::Value::nullSingleton();
        int seq = 0;
        {
            // The number is copied out so that the decryption below runs without holding mu_.
            std::lock_guard<std::mutex> lk(mu_);
            seq = seq_;
        }
        if (clear) {
            const Json::Value& d = ok ? req["data"] : Json::Value::nullSingleton();
            // In clear, both texts must agree and no base_enc_password object may be present.
            ok = ok && d["password"].isString() && d["confirm_password"].isString() &&
                 d["password"].asString() == d["confirm_password"].asString() && !enc.isObject();
            if (ok)
                plain = d["password"].asString();
        } else {
            // The type checks come before the conversions, and seq > 0 refuses a set when no
            // transfer key has been requested yet, even if the client sends 0.
            ok = ok && enc.isObject() && enc["cipher"].isString() && enc["peer_key"].isString() && enc["seq"].isInt() &&
                 enc["seq"].asInt() == seq && seq > 0 && open(enc["peer_key"].asString(), enc["cipher"].asString(), plain);
        }
        ok = ok && !plain.empty();
        if (!ok) {
            root["result"] = "failed";
            root["error_code"] = first_login ? "password_set_failed" : "already_initialised";
            return std::make_pair(400, json_text(root));
        }
        std::lock_guard<std::mutex> lk(mu_);
        password_ = plain;
        root["data"] = Json::Value(Json::objectValue);
        return std::make_pair(200, json_text(root));
    }
    return std::nullopt;
}

} // namespace zt_devsim
