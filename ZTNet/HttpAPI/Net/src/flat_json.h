// Reading of the small flat JSON objects a media packet carries in its head
// and body ({"msg_type":8}, {"encrypt_length":40110}) without building a
// Json::Value: two parses with allocations per frame cost more than the
// rest of the unpacking.
//
// The scanner only answers for texts it reads exactly as jsoncpp does; for
// anything else (nesting, escapes, fractions, true/false/null, text after
// the object) it declines and the caller parses the text with jsoncpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt {

struct flat_json_member {
    const char* key = nullptr;
    std::size_t key_len = 0;
    bool is_int = false; // otherwise a plain string
    std::int64_t num = 0;
    const char* str = nullptr;
    std::size_t str_len = 0;
};

class flat_json {
public:
    static constexpr std::size_t kMaxMembers = 16;

    // True when text is one flat object of integers and escape-free strings
    // (surrounding white space allowed).
    bool scan(const char* text, std::size_t len);

    // The member of that name; the last one when a name repeats (as jsoncpp).
    const flat_json_member* find(const char* key) const;

    std::size_t size() const { return count_; }

private:
    flat_json_member members_[kMaxMembers];
    std::size_t count_ = 0;
};

} // namespace zt
