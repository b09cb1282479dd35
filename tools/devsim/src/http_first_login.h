// The first-password flow of a device that was never initialised, from the
// device's view: password rules, a transfer key of its own (X25519), and the
// first password arriving encrypted under the key both sides derive.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace zt_devsim {

class FirstLoginFlow {
public:
    FirstLoginFlow();
    ~FirstLoginFlow();
    FirstLoginFlow(const FirstLoginFlow&) = delete;
    FirstLoginFlow& operator=(const FirstLoginFlow&) = delete;

    // "/API/AccountRules/Get", "/API/Login/TransKey/Get" and
    // "/API/FirstLogin/Password/Set": status and body; nothing for other
    // paths. The set is refused unless the device waits for its first
    // password (first_login) and the cipher opens under the transfer key, or,
    // for a device that takes it in clear (clear), the password and its
    // confirmation agree.
    std::optional<std::pair<int, std::string>> handle(const std::string& path, const std::string& body,
                                                      const std::string& user, bool first_login, bool clear = false);
    // The password a successful set installed.
    std::optional<std::string> password() const;

    // The device's side of the exchange, for tests: opens a typed cipher text
    // sent with the client's typed public key.
    bool open(const std::string& peer_key, const std::string& cipher, std::string& plain) const;

private:
    struct Key;
    mutable std::mutex mu_;
    std::unique_ptr<Key> key_;
    int seq_ = 0;
    std::optional<std::string> password_;
};

} // namespace zt_devsim
