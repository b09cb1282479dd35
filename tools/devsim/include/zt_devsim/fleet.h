/*
 * A fleet of simulated devices: many identities, each a Device of its own
 * (own port, profile and account), and the per-identity commands with which
 * tests and the demo program make one of them misbehave: refuse logins with
 * a chosen reason, drop its connections and refuse or accept reconnection,
 * lock out the client, change its channel count, push reports, stall a
 * request of its HTTP API.
 *
 * Every call is thread-safe (it forwards to the identity's Device).
 */
#pragma once

#include "zt_devsim/devsim.h"
#include "zt_devsim/profiles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zt_devsim {

/* Why a device refuses a login (the result code it answers with). */
enum class Refusal : uint16_t {
    None = 0,
    UserLoggedIn = 10,
    NoSuchUser = 11,
    BadPassword = 12,
    AddressFiltered = 13,
    UserDisabled = 14,
    MustChangePassword = 15,
    ForcedClose = 16,
    LockedOut = 18, // answered with the login-lock report
    NoRight = 50,
    TooManyUsers = 66,
};

struct FleetOptions {
    size_t count = 4;
    // Profiles given out in turn (profile_names()).
    std::vector<std::string> profiles{"nvr"};
    uint16_t first_port = 0; // 0: free ports; else identity i listens on first_port + i
    // Account of identity i (from 0): user_prefix + (i + 1) and
    // password_prefix + (i + 1), or
    // the same account for all when shared_account is set.
    std::string user_prefix = "user", password_prefix = "pass";
    bool shared_account = false;
    std::string user = "admin", password = "123456";
    MediaKind media = MediaKind::Synthetic;
    // Changes identity i's profile before its device starts.
    std::function<void(size_t, Profile&)> tweak;
};

class Fleet {
public:
    explicit Fleet(const FleetOptions& options); // throws when a port cannot be bound
    ~Fleet();

    size_t size() const;
    Device& device(size_t i);
    const Profile& profile(size_t i) const;
    uint16_t port(size_t i) const;
    std::string user(size_t i) const;
    std::string password(size_t i) const;

    // Later logins are refused with the reason (None: accepted again).
    void refuse_login(size_t i, Refusal reason);
    // Closes the identity's connections; the client's reconnection is
    // refused (no listener) until accept_reconnect is given.
    void drop(size_t i, bool accept_reconnect);
    void accept_reconnect(size_t i);
    // The next logins get the login-lock report (seconds left, attempts
    // allowed); the open connections are closed so the client tries again.
    void lock_out(size_t i, uint32_t seconds, uint32_t attempts);
    // Later logins report this channel count; the open connections are
    // closed so the client logs in again and learns it.
    void set_channels(size_t i, int channels);
    // One report on the identity's logged-in connections; how many got it.
    int push_report(size_t i, uint16_t kind, const Bytes& payload);
    // Requests of the identity's HTTP API on this path get no answer.
    void stall_http(size_t i, const std::string& path);

private:
    struct Identity;
    std::vector<std::unique_ptr<Identity>> ids_;
};

} // namespace zt_devsim
