// WS-Security UsernameToken with a password digest, dated by the device's
// own clock. No SOAP headers here: only soap/ sources include the bindings.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

struct soap;

class WSuserToken {
public:
    // Monotonic clock in nanoseconds; tests replace it.
    static int64_t (*s_steadyNow)();

    // The creation time for a new token; false when the device clock could
    // not be read.
    bool get_created(std::string& out, const std::string& address, int port, int refresh);
    // Builds the token (nonce, digest) for later calls; false without a
    // creation time.
    bool soap_wsse_userToken(const std::string& created, const std::string& id, const std::string& user,
                             const std::string& password);
    // Puts the last token into the context's security header (a reply
    // replaces the header, so this runs before every call).
    void apply(struct soap* soap) const;
    bool has_token() const { return m_hasToken; }
    void clear() { m_hasToken = false; }

    // Loads OpenSSL's digest and random generator once, on the caller's
    // thread: a first use racing on two SDK threads can leak what it fetches.
    static void warm_up();

    static std::string calc_nonce();
    static std::string calc_digest(const std::string& nonce, const std::string& created, const std::string& password);
    static std::string base64(const std::string& bytes);
    static std::string format_time(std::time_t t);

private:
    std::string m_created;
    int64_t m_steadyAt = 0;
    std::unique_ptr<std::tm> m_deviceUtc;
    bool m_hasToken = false;
    std::string m_user, m_digest, m_nonce64, m_tokenCreated, m_id;
};
