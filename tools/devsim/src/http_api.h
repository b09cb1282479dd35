// The device HTTP API of the simulator, plain or over TLS on the device's
// own port: login range, Digest login, session cookie and CSRF token, device
// and channel information, heartbeats, the long-polled event check and the
// stream key service.
#pragma once
#include "zt_devsim/devsim.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zt_devsim {

class HttpTags;

// True when the first bytes of a connection start a TLS handshake record.
bool is_tls_start(const uint8_t* first, size_t n);
// True when they start an HTTP request line.
bool is_http_start(const uint8_t* first, size_t n);

// Statuses of a feature answer that is sent as 200 but mistreated: its head
// and half its body, then the connection closed; or sent twice.
constexpr int kFeatureAnswerCut = -2;
constexpr int kFeatureAnswerTwice = -3;
// The status of no answer at all: the client left while the feature held
// its request, and the connection closes.
constexpr int kFeatureClientGone = -4;

class HttpApi {
public:
    using AddKey = std::function<void(const std::string& id, const std::string& key_hex)>;
    HttpApi(const DeviceConfig& cfg, AddKey add_key);
    ~HttpApi();
    HttpApi(const HttpApi&) = delete;
    HttpApi& operator=(const HttpApi&) = delete;

    // Serves one connection whose first n bytes were read already; returns
    // when the client closes, the device stops or the bytes make no sense.
    void serve(int fd, int id, const uint8_t* first, size_t n);
    // Wakes waiting event checks for good (the device is going away).
    void shutdown();

    // Where the login password lives: the device's own, read at every
    // check and written by a successful first-password set.
    struct PasswordSource {
        std::function<std::string()> now;
        std::function<void(const std::string&)> set;
    };
    void set_password_source(PasswordSource source);
    void set_faults(const HttpFaults& f);
    std::vector<HttpRequestRecord> records() const;
    std::optional<std::string> first_login_password() const;
    // The on-screen channel names the HTTP API holds now, by channel key.
    std::map<std::string, std::string> http_osd_names() const;
    HttpTags& tags();
    std::map<std::string, std::string> http_channel_settings() const;
    // The flood light state of the HTTP API (http_channel_settings.h).
    // Returns the channel's key, empty for an unknown channel.
    std::string set_light(int channel, int floodlight_mode, int floodlight_value, bool siren, bool red_blue);
    void set_light_listener(
        std::function<void(int channel, const std::string& key, int floodlight_mode, int floodlight_value, bool siren, bool red_blue)> l);
    void clear_records();
    void push_event(const std::string& json);
    // Paths of the device's features (snapshots, record search): status and
    // body, or nothing for a path they do not serve. Session-only. A status
    // kFeatureAnswerCut or kFeatureAnswerTwice sends the body as 200 cut or twice.
    // A feature that holds its request asks `gone` whether the client has left.
    using FeaturePaths = std::function<std::optional<std::pair<int, std::string>>(
        const std::string& path, const std::string& body, const std::function<bool()>& gone)>;
    void set_feature_paths(FeaturePaths f);
    // Feature paths refused without a session before the feature sees them
    // (it keeps a log of what it handled).
    void set_session_first_paths(std::function<bool(const std::string& path)> f);
    void set_scripted(const std::string& path, const HttpScriptedAnswer& a);
    // Later device information answers leave "support_face_config" out (false).
    void set_face_operations(bool reported);

    struct State;

private:
    std::unique_ptr<State> s_;
};

} // namespace zt_devsim
