#include "flat_json.h"

#include <cstring>

namespace zt {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A string without escapes or control characters; p is past the quote.
bool scan_string(const char*& p, const char* end, const char*& s, std::size_t& n)
{
    s = p;
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"') {
            n = static_cast<std::size_t>(p - s);
            ++p;
            return true;
        }
        if (c == '\\' || c < 0x20)
            return false;
        ++p;
    }
    return false;
}

// An integer of at most 18 digits, no leading zero, no fraction or exponent.
bool scan_int(const char*& p, const char* end, std::int64_t& v)
{
    bool neg = false;
    if (p < end && *p == '-') {
        neg = true;
        ++p;
    }
    const char* digits = p;
    std::int64_t n = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        // Decline before a 19th digit is taken in: 18 always fit in 64 bits.
        if (p - digits == 18)
            return false;
        n = n * 10 + (*p - '0');
        ++p;
    }
    const std::ptrdiff_t count = p - digits;
    if (count == 0 || (count > 1 && *digits == '0'))
        return false;
    if (p < end && (*p == '.' || *p == 'e' || *p == 'E'))
        return false;
    v = neg ? -n : n;
    return true;
}

} // namespace

bool flat_json::scan(const char* text, std::size_t len)
{
    count_ = 0;
    if (!text)
        return false;
    const char* p = text;
    const char* end = text + len;
    auto skip = [&] {
        while (p < end && is_space(*p))
            ++p;
    };
    skip();
    if (p == end || *p != '{')
        return false;
    ++p;
    skip();
    if (p < end && *p == '}') {
        ++p;
    } else {
        for (;;) {
            if (count_ == kMaxMembers || p == end || *p != '"')
                return false;
            ++p;
            flat_json_member& m = members_[count_];
            if (!scan_string(p, end, m.key, m.key_len))
                return false;
            skip();
            if (p == end || *p != ':')
                return false;
            ++p;
            skip();
            if (p == end)
                return false;
            if (*p == '"') {
                ++p;
                m.is_int = false;
                if (!scan_string(p, end, m.str, m.str_len))
                    return false;
            } else {
                m.is_int = true;
                if (!scan_int(p, end, m.num))
                    return false;
            }
            ++count_;
            skip();
            if (p == end)
                return false;
            if (*p == '}') {
                ++p;
                break;
            }
            if (*p != ',')
                return false;
            ++p;
            skip();
        }
    }
    skip();
    return p == end;
}

const flat_json_member* flat_json::find(const char* key) const
{
    const std::size_t n = std::strlen(key);
    for (std::size_t i = count_; i-- > 0;)
        if (members_[i].key_len == n && std::memcmp(members_[i].key, key, n) == 0)
            return &members_[i];
    return nullptr;
}

} // namespace zt
