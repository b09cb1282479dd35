#include "http_auth.h"

#include "util/net_log.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

namespace hl {
namespace crypto {

// HTTP separators (RFC 2616 section 2.2); space and tab are handled apart.
struct separator_table {
    unsigned char v[256] = {};
    separator_table()
    {
        for (unsigned char c : std::string("()<>@,;:\\\"/[]?={}"))
            v[c] = 1;
    }
};
const separator_table& CT()
{
    static const separator_table t;
    return t;
}

} // namespace crypto

struct uuid_generator::state {
    std::mutex mu;
    std::mt19937_64 rng;
};

uuid_generator::uuid_generator() : s_(new state)
{
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    s_->rng.seed(static_cast<uint64_t>(secs));
}

uuid_generator& uuid_generator::instance()
{
    static uuid_generator g;
    return g;
}

std::string uuid_generator::gen()
{
    uint64_t a, b;
    {
        std::lock_guard<std::mutex> lk(s_->mu);
        a = s_->rng();
        b = s_->rng();
    }
    unsigned char u[16];
    for (int i = 0; i < 8; ++i) {
        u[i] = static_cast<unsigned char>(a >> (8 * i));
        u[8 + i] = static_cast<unsigned char>(b >> (8 * i));
    }
    u[6] = static_cast<unsigned char>((u[6] & 0x0F) | 0x40);
    u[8] = static_cast<unsigned char>((u[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  u[0], u[1], u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11],
                  u[12], u[13], u[14], u[15]);
    return text;
}

} // namespace hl

namespace zt {
namespace parse_details {

static std::string hex_digest(const EVP_MD* md, const std::string& in)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!md || EVP_Digest(in.data(), in.size(), d, &n, md, nullptr) != 1)
        return {};
    static const char* hex = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (unsigned int i = 0; i < n; ++i) {
        out[2 * i] = hex[d[i] >> 4];
        out[2 * i + 1] = hex[d[i] & 15];
    }
    return out;
}

std::string md5(const std::string& in) { return hex_digest(EVP_md5(), in); }
std::string sha256(const std::string& in) { return hex_digest(EVP_sha256(), in); }

} // namespace parse_details

namespace http_auth {

std::string base64_encode(const std::string& in)
{
    std::vector<unsigned char> out(4 * ((in.size() + 2) / 3) + 1);
    int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()),
                            static_cast<int>(in.size()));
    return std::string(reinterpret_cast<char*>(out.data()), n > 0 ? n : 0);
}

namespace {

bool is_ws(char c) { return c == ' ' || c == '\t'; }
bool is_sep(unsigned char c) { return hl::crypto::CT().v[c] != 0; }
bool is_text(unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); }

bool ieq(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Value of a quoted-string with '\' and '"' escaped, so a realm or user name
// holding them cannot end the quoted value early.
std::string quoted(const std::string& v)
{
    std::string out = "\"";
    for (char c : v) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

const std::string* find(const param_table& t, const char* name)
{
    auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

// The qop to answer with: "auth" when the server offers it (possibly in a
// list such as "auth,auth-int"), empty for a challenge without qop (RFC 2069
// form). False when only options we cannot answer are offered: auth-int needs
// the request body, which this client does not hash.
bool choose_qop(const param_table& t, std::string& qop)
{
    qop.clear();
    const std::string* offered = find(t, "qop");
    if (!offered)
        return true;
    bool any = false;
    size_t i = 0;
    while (i <= offered->size()) {
        size_t j = offered->find(',', i);
        if (j == std::string::npos)
            j = offered->size();
        size_t b = i, e = j;
        while (b < e && is_ws((*offered)[b]))
            ++b;
        while (e > b && is_ws((*offered)[e - 1]))
            --e;
        std::string opt = offered->substr(b, e - b);
        if (!opt.empty())
            any = true;
        if (ieq(opt, "auth")) {
            qop = "auth";
            return true;
        }
        i = j + 1;
    }
    return !any;
}

} // namespace

bool parse_auth_params(const std::string& text, param_table& table)
{
    const size_t n = text.size();
    size_t p = 0;
    if (n == 0)
        return true;
    for (;;) {
        while (p < n && is_ws(text[p]))
            ++p;
        std::string name;
        for (;;) {
            if (p >= n)
                return false;
            unsigned char c = static_cast<unsigned char>(text[p]);
            if (c == ' ' || c == '\t' || c == '=')
                break;
            if (c < 0x21 || c > 0x7E || is_sep(c))
                return false;
            name += static_cast<char>(c);
            ++p;
        }
        while (p < n && is_ws(text[p]))
            ++p;
        if (p >= n || text[p] != '=')
            return false;
        ++p;
        while (p < n && is_ws(text[p]))
            ++p;
        std::string value;
        if (p < n && text[p] == '"') {
            ++p;
            while (p < n && text[p] != '"') {
                if (text[p] == '\\' && p + 1 < n)
                    ++p;
                if (!is_text(static_cast<unsigned char>(text[p])))
                    return false;
                value += text[p];
                ++p;
            }
            if (p < n)
                ++p; // closing quote
        } else {
            while (p < n && text[p] != ',' && text[p] != ';') {
                unsigned char c = static_cast<unsigned char>(text[p]);
                if (!is_text(c) || is_sep(c))
                    return false;
                value += text[p];
                ++p;
            }
        }
        table.emplace(name, value);
        while (p < n && is_ws(text[p]))
            ++p;
        if (p >= n || text[p] == ';')
            return true;
        if (text[p] != ',')
            return false;
        ++p;
        if (p >= n)
            return true;
    }
}

static bool make_digest_header(param_table& t, std::string& out, const std::string& cnonce_in)
{
    std::string qop;
    if (!choose_qop(t, qop))
        return false;

    t["cnonce"] = cnonce_in.empty() ? hl::uuid_generator::instance().gen() : cnonce_in;
    if (!t.count("nc"))
        t["nc"] = "00000001";

    const std::string algorithm = t["algorithm"];
    const bool sha = algorithm == "SHA-256" || algorithm == "SHA-256-sess";
    const bool sess = algorithm == "MD5-sess" || algorithm == "SHA-256-sess";
    auto H = [sha](const std::string& s) { return sha ? parse_details::sha256(s) : parse_details::md5(s); };

    const std::string& user = t["username"];
    const std::string& realm = t["realm"];
    const std::string& nonce = t["nonce"];
    const std::string& uri = t["uri"];
    const std::string& cnonce = t["cnonce"];
    const std::string& nc = t["nc"];
    const bool userhash = t["userhash"] == "true";
    const std::string name = userhash ? H(user + ":" + realm) : user;

    // With userhash the devices compute A1 from the name as sent (the hashed
    // one), not from the plain name as RFC 7616 does.
    std::string ha1 = H(name + ":" + realm + ":" + t["pwd"]);
    if (sess)
        ha1 = H(ha1 + ":" + nonce + ":" + cnonce);
    const std::string ha2 = H(t["method"] + ":" + uri);
    const std::string response = qop.empty() ? H(ha1 + ":" + nonce + ":" + ha2)
                                             : H(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);

    std::string h = "Digest username=" + quoted(name);
    if (userhash)
        h += ",userhash=\"true\"";
    h += ",realm=" + quoted(realm) + ",nonce=" + quoted(nonce) + ",uri=" + quoted(uri);
    if (!qop.empty())
        h += ",qop=" + quoted(qop) + ",cnonce=" + quoted(cnonce) + ",nc=" + nc;
    else if (sess)
        h += ",cnonce=" + quoted(cnonce);
    if (!algorithm.empty())
        h += ",algorithm=" + algorithm;
    h += ",response=" + quoted(response);
    if (const std::string* opaque = find(t, "opaque"))
        h += ",opaque=" + quoted(*opaque);
    out = h;
    return true;
}

// A challenge is device input: its faults go to the SDK log, never to the
// application's standard output.
static void log_illegal(int which)
{
    if (gEnableHttpStatus)
        net_log_printf("illegal param!!!!!!!!!!!!!!!!!!!!!%d\n", which);
}

bool digest_authorization(param_table& table, const std::string& challenge, std::string& out,
                          const std::string& cnonce)
{
    size_t at = challenge.find("Digest");
    if (at == std::string::npos) {
        log_illegal(386);
        return false;
    }
    if (!parse_auth_params(challenge.substr(at + 6), table)) {
        log_illegal(402);
        return false;
    }
    return make_digest_header(table, out, cnonce);
}

bool challenge_is_stale(const std::string& challenge)
{
    size_t at = challenge.find("Digest");
    param_table t;
    if (at == std::string::npos || !parse_auth_params(challenge.substr(at + 6), t))
        return false;
    const std::string* stale = find(t, "stale");
    return stale && ieq(*stale, "true");
}

} // namespace http_auth

bool make_authorization(const std::string& user, const std::string& password,
                        const std::string& challenge, const std::string& method,
                        const std::string& uri, std::string& out)
{
    bool digest = false;
    for (size_t i = 0; i + 6 <= challenge.size() && !digest; ++i) {
        digest = true;
        for (size_t k = 0; k < 6; ++k)
            if (std::tolower(static_cast<unsigned char>(challenge[i + k])) != "digest"[k]) {
                digest = false;
                break;
            }
    }
    if (!digest) {
        out = "Basic " + http_auth::base64_encode(user + ":" + password);
        return true;
    }
    http_auth::param_table t;
    t["username"] = user;
    t["pwd"] = password;
    t["uri"] = uri;
    t["method"] = method;
    return http_auth::digest_authorization(t, challenge, out);
}

} // namespace zt
