// Answers to an HTTP 401 challenge: Basic (RFC 7617) and Digest (RFC 7616,
// RFC 2617, RFC 2069) with MD5 or SHA-256, their -sess forms and userhash.
//
// Everything here is a pure function of its inputs except the client nonce,
// which comes from one process-wide generator. Safe to call from any thread.
#pragma once

#include <map>
#include <string>

namespace zt {

// Builds the value of the Authorization header for a repeated request.
// challenge is the reply's WWW-Authenticate value (empty when missing),
// method and uri exactly as in the request line. On true, out holds the whole
// value, scheme word included; on false out is unchanged.
bool make_authorization(const std::string& user, const std::string& password,
                        const std::string& challenge, const std::string& method,
                        const std::string& uri, std::string& out);

namespace http_auth {

using param_table = std::map<std::string, std::string>;

// The Digest branch of make_authorization. A non-empty cnonce replaces the
// generated one, so answers can be compared with another client's.
bool digest_authorization(param_table& table, const std::string& challenge,
                          std::string& out, const std::string& cnonce = {});

// Parses the parameter list after the scheme word into table; a name already
// in the table keeps its first value. False when the list is malformed.
bool parse_auth_params(const std::string& text, param_table& table);

std::string base64_encode(const std::string& in);

// Whether a Digest challenge carries stale=true (letter case ignored): the
// nonce of the previous answer expired, the credentials were right.
bool challenge_is_stale(const std::string& challenge);

} // namespace http_auth

namespace parse_details {
// Lower-case hex digests; empty when the digest cannot be computed.
std::string md5(const std::string& in);
std::string sha256(const std::string& in);
} // namespace parse_details

} // namespace zt

namespace hl {
// RFC 4122 version-4 UUIDs from one mt19937_64 per process.
class uuid_generator {
public:
    static uuid_generator& instance();
    std::string gen();

private:
    uuid_generator();
    struct state;
    state* s_;
};
} // namespace hl
