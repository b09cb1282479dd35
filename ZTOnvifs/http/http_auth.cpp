#include "http/http_auth.h"
#include "comm/onvif_util.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <system_error>

namespace {
std::map<std::string, std::list<DetailsMap>> g_nonceCache;

bool is_separator(unsigned char c) { return std::strchr("\"(),/:;<=>?@[\\]{}", c) != nullptr && c != 0; }
void skip_blank(const char*& p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
}

std::string get(const DetailsMap& m, const char* key)
{
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}

std::string random_uuid4()
{
    unsigned char b[16];
    std::ifstream f("/dev/urandom", std::ios::binary);
    if (!f || !f.read(reinterpret_cast<char*>(b), sizeof b))
        throw std::system_error(errno, std::generic_category(), "open /dev/urandom");
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    char out[40];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

// Quoted values in the Authorization header escape quote and backslash.
std::string quoted(const std::string& v)
{
    std::string out = "\"";
    for (char c : v) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// "auth" when the server offers it in its qop list; empty otherwise.
std::string choose_qop(const std::string& offered)
{
    std::size_t pos = 0;
    while (pos <= offered.size()) {
        std::size_t comma = offered.find(',', pos);
        std::string item = offered.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        std::size_t a = item.find_first_not_of(" \t"), b = item.find_last_not_of(" \t");
        if (a != std::string::npos && item.substr(a, b - a + 1) == "auth")
            return "auth";
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return {};
}

void build(std::string& out, DetailsMap& m)
{
    out += "Digest ";
    for (const char* key : {"username", "realm", "nonce", "uri"})
        if (m.count(key))
            out += std::string(key) + "=" + quoted(m[key]) + ",";
    std::string qop = m.count("qop") ? choose_qop(m["qop"]) : std::string();
    std::string response;
    if (qop.empty()) {
        // RFC 2069 form: no qop, cnonce or nonce count.
        m.erase("qop");
        std::string A1, A2;
        Makeup_A1(A1, m);
        Makeup_A2(A2, m);
        response = md5(md5(A1) + ":" + get(m, "nonce") + ":" + md5(A2));
    } else {
        m["qop"] = qop;
        out += "qop=" + qop + ",";
        std::string cnonce = random_uuid4();
        m["cnonce"] = cnonce;
        out += "cnonce=" + quoted(cnonce) + ",";
        if (!m.count("nc"))
            m["nc"] = "00000001";
        out += "nc=" + m["nc"] + ",";
        std::string A1, A2;
        Makeup_A1(A1, m);
        Makeup_A2(A2, m);
        Makeup_MD5Response(A1, A2, response, m);
    }
    if (m.count("opaque"))
        out += "opaque=" + quoted(m["opaque"]) + ",";
    out += "response=\"" + response + "\"";
}
} // namespace

void tolower(char* text)
{
    for (; text && *text; ++text)
        if (*text >= 'A' && *text <= 'Z')
            *text = static_cast<char>(*text - 'A' + 'a');
}

bool parseDetails(const char* text, DetailsMap& details)
{
    const char* p = text;
    while (true) {
        skip_blank(p);
        if (*p == 0)
            return true;
        std::string name;
        while (*p && *p != ' ' && *p != '\t' && *p != '=') {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c < 32 || c > 126 || is_separator(c))
                return false;
            name += *p++;
        }
        if (name.empty())
            return false;
        skip_blank(p);
        if (*p != '=')
            return false;
        ++p;
        skip_blank(p);
        std::string value;
        if (*p == '"') {
            ++p;
            while (*p && *p != '"') {
                if (*p == '\\' && p[1]) {
                    ++p;
                } else {
                    unsigned char c = static_cast<unsigned char>(*p);
                    if ((c < 32 && c != '\t') || c > 126)
                        return false;
                }
                value += *p++;
            }
            if (*p == '"')
                ++p;
        } else {
            while (*p && *p != ',') {
                unsigned char c = static_cast<unsigned char>(*p);
                if (c != ' ' && c != '\t' && (c < 32 || c > 126 || is_separator(c)))
                    return false;
                value += *p++;
            }
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                value.pop_back();
        }
        skip_blank(p);
        if (*p == ',') {
            ++p;
            const char* rest = p;
            skip_blank(rest);
            if (*rest == 0)
                return false;
        } else if (*p != 0) {
            return false;
        }
        details.emplace(name, value);
    }
}

void append_Details(std::string& out, const std::string& key, const DetailsMap& details)
{
    auto it = details.find(key);
    if (it != details.end())
        out += it->second;
}

void Makeup_A1(std::string& out, const DetailsMap& d)
{
    out = get(d, "username") + ":" + get(d, "realm") + ":" + get(d, "pwd");
}

void Makeup_A2(std::string& out, const DetailsMap& d) { out = get(d, "method") + ":" + get(d, "uri"); }

void Makeup_MD5Response(const std::string& A1, const std::string& A2, std::string& response, const DetailsMap& d)
{
    response = md5(md5(A1) + ":" + get(d, "nonce") + ":" + get(d, "nc") + ":" + get(d, "cnonce") + ":" +
                   get(d, "qop") + ":" + md5(A2));
}

int challenge2auth(const char* challenge, const char* user, const char* password, const char* host, const char* uri,
                   const char* method, std::string& authorization, DetailsMap& details)
{
    if (challenge && *challenge) {
        details["username"] = user ? user : "";
        details["pwd"] = password ? password : "";
        details["uri"] = uri ? uri : "";
        details["method"] = method ? method : "";
        const char* d = std::strstr(challenge, "Digest");
        if (!d) {
            zt_onvif::log_print(zt::kLogWarning, "illegal param!!!!!!!!!!!!!!!!!!!!!%d\n", 1);
            return 0;
        }
        if (!parseDetails(d + 6, details)) {
            zt_onvif::log_print(zt::kLogWarning, "illegal param!!!!!!!!!!!!!!!!!!!!!%d\n", 2);
            return 0;
        }
        build(authorization, details);
        return 1;
    }
    auto it = g_nonceCache.find(host ? host : "");
    if (it == g_nonceCache.end() || it->second.empty()) {
        zt_onvif::log_print(zt::kLogWarning, "host not match\n");
        return 0;
    }
    DetailsMap m = it->second.front();
    m["username"] = user ? user : "";
    m["pwd"] = password ? password : "";
    m["uri"] = uri ? uri : "";
    m["method"] = method ? method : "";
    build(authorization, m);
    details = m;
    it->second.pop_front();
    if (it->second.empty())
        g_nonceCache.erase(it);
    return 1;
}

bool Auth_Info(const char* info, const char* host, DetailsMap& details)
{
    const char* colon = info ? std::strchr(info, ':') : nullptr;
    if (!colon)
        return false;
    if (!parseDetails(colon + 1, details)) {
        zt_onvif::log_print(zt::kLogWarning, "illegal param!!!!!!!!!!!!!!!!!!!!!%d\n", 3);
        return false;
    }
    DetailsMap m = details;
    std::string A1, A2 = ":" + get(m, "uri"), expected;
    Makeup_A1(A1, m);
    Makeup_MD5Response(A1, A2, expected, m);
    auto it = details.find("rspauth");
    if (it == details.end() || it->second != expected)
        return false;
    details.erase("rspauth");
    auto nc = details.find("nc");
    if (nc == details.end())
        return true;
    if (nc->second == "00000020")
        return true;
    unsigned long n = std::strtoul(nc->second.c_str(), nullptr, 16) + 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08lX", n);
    nc->second = buf;
    g_nonceCache[host ? host : ""].push_back(details);
    return true;
}

void clear_nonce_cache() { g_nonceCache.clear(); }
std::size_t nonce_cache_size(const std::string& host)
{
    auto it = g_nonceCache.find(host);
    return it == g_nonceCache.end() ? 0 : it->second.size();
}

// ---------------------------------------------------------------- MD5 (RFC 1321)

namespace {
inline unsigned rotl(unsigned x, int n) { return (x << n) | (x >> (32 - n)); }
const unsigned char kPadding[64] = {0x80};
} // namespace

MD5::MD5() { init(); }
MD5::MD5(const std::string& text)
{
    init();
    update(text.c_str(), static_cast<unsigned>(text.size()));
    finalize();
}

void MD5::init()
{
    m_finalized = false;
    m_count[0] = m_count[1] = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(m_digest, 0, sizeof m_digest);
}

void MD5::update(const char* input, unsigned length) { update(reinterpret_cast<const unsigned char*>(input), length); }

void MD5::update(const unsigned char* input, unsigned length)
{
    unsigned index = (m_count[0] >> 3) & 0x3F;
    if ((m_count[0] += (length << 3)) < (length << 3))
        m_count[1]++;
    m_count[1] += (length >> 29);
    unsigned first = 64 - index;
    unsigned i = 0;
    if (length >= first) {
        std::memcpy(&m_buffer[index], input, first);
        transform(m_buffer);
        for (i = first; i + 63 < length; i += 64)
            transform(&input[i]);
        index = 0;
    }
    std::memcpy(&m_buffer[index], &input[i], length - i);
}

MD5& MD5::finalize()
{
    if (m_finalized)
        return *this;
    unsigned char bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = static_cast<unsigned char>(m_count[0] >> (8 * i));
        bits[i + 4] = static_cast<unsigned char>(m_count[1] >> (8 * i));
    }
    unsigned index = (m_count[0] >> 3) & 0x3f;
    unsigned padLen = index < 56 ? 56 - index : 120 - index;
    update(kPadding, padLen);
    update(bits, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_digest[i * 4 + j] = static_cast<unsigned char>(m_state[i] >> (8 * j));
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_count[0] = m_count[1] = 0;
    m_finalized = true;
    return *this;
}

std::string MD5::hexdigest() const
{
    if (!m_finalized)
        return "";
    char buf[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(buf + 2 * i, 3, "%02x", m_digest[i]);
    return std::string(buf, 32);
}

void MD5::transform(const unsigned char block[64])
{
    static const unsigned K[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int R[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                              14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    unsigned x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = block[i * 4] | (block[i * 4 + 1] << 8) | (block[i * 4 + 2] << 16) |
               (static_cast<unsigned>(block[i * 4 + 3]) << 24);
    unsigned a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        unsigned f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        unsigned tmp = d;
        d = c;
        c = b;
        b = b + rotl(a + f + K[i] + x[g], R[i]);
        a = tmp;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

std::string md5(const std::string& text) { return MD5(text).hexdigest(); }

// ---------------------------------------------------------------- base64

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
int decode_char(char c)
{
    const char* p = std::strchr(kAlphabet, c);
    return (c && p) ? static_cast<int>(p - kAlphabet) : 255;
}
} // namespace

void CZTBase64::base64_bits_to_64(unsigned char* out, const unsigned char* in, int length)
{
    for (; length >= 3; length -= 3, in += 3) {
        *out++ = kAlphabet[in[0] >> 2];
        *out++ = kAlphabet[((in[0] << 4) & 0x30) | (in[1] >> 4)];
        *out++ = kAlphabet[((in[1] << 2) & 0x3c) | (in[2] >> 6)];
        *out++ = kAlphabet[in[2] & 0x3f];
    }
    if (length > 0) {
        unsigned char frag = (in[0] << 4) & 0x30;
        *out++ = kAlphabet[in[0] >> 2];
        if (length > 1)
            frag |= in[1] >> 4;
        *out++ = kAlphabet[frag];
        *out++ = (length < 2) ? '=' : kAlphabet[(in[1] << 2) & 0x3c];
        *out++ = '=';
    }
    *out = '\0';
}

int CZTBase64::base64_64_to_bits(char* out, const char* in)
{
    if (in[0] == '+' && in[1] == ' ')
        in += 2;
    if (*in == '\r')
        return 0;
    int len = 0;
    while (*in && *in != '\r') {
        int c[4];
        for (int i = 0; i < 4; ++i) {
            char ch = in[i];
            if (ch == 0)
                return len; // incomplete group ends the text
            c[i] = (ch == '=' && i >= 2) ? 0 : decode_char(ch);
            if (c[i] == 255)
                return -1;
        }
        out[len++] = static_cast<char>((c[0] << 2) | (c[1] >> 4));
        if (in[2] != '=')
            out[len++] = static_cast<char>(((c[1] << 4) & 0xf0) | (c[2] >> 2));
        if (in[3] != '=')
            out[len++] = static_cast<char>(((c[2] << 6) & 0xc0) | c[3]);
        bool end = in[3] == '=';
        in += 4;
        if (end)
            break;
    }
    return len;
}
