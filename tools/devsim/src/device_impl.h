// The device's state and one client connection, shared by the device and
// the handler files of its private-protocol messages.
#pragma once
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/ai_alarm.h"
#include "zt_devsim/face_api.h"

#include "http_api.h"
#include "live.h"
#include "net.h"
#include "proto.h"
#include "recordings_stream.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/upgrades.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zt_devsim {

// The zero-ended text at off, at most max bytes; empty past the end.
inline std::string text_field(const Bytes& p, size_t off, size_t max)
{
    if (off >= p.size())
        return {};
    size_t end = std::min(p.size(), off + max);
    size_t n = 0;
    while (off + n < end && p[off + n])
        ++n;
    return std::string(reinterpret_cast<const char*>(p.data() + off), n);
}

struct Device::Impl {
    DeviceConfig cfg;
    mutable std::mutex mu;
    mutable std::condition_variable cv;
    Faults faults;
    RequestHandler handler;
    std::vector<Message> messages;
    std::vector<LoginAttempt> logins;
    std::vector<bool> subs;
    std::vector<StreamRecord> streams;
    std::vector<std::string> relay_tags;
    int unprefixed = 0;
    std::vector<SrpSession> srp_sessions;
    std::vector<Bytes> frames;
    std::set<uint32_t> session_words;
    uint32_t next_word = 0x5100;
    int next_stream_session = 0;
    // The all-status record (610) once the device changed a channel's
    // recording or its disk's state; empty until then.
    Bytes all_status_now;
    std::map<std::string, std::string> stream_sessions; // session id -> key id
    std::unique_ptr<live::LiveHub> live;
    std::unique_ptr<Recordings> recordings;
    std::unique_ptr<MediaSessions> media_sessions;
    std::unique_ptr<HttpApi> http;
    std::unique_ptr<net::Acceptor> acceptor;
    std::unique_ptr<Features> features;
    std::unique_ptr<Upgrades> upgrades;
    std::unique_ptr<AiAlarm> ai;
    std::unique_ptr<FaceApi> face;
    std::atomic<bool> face_ops_off{false}; // set_face_operations(false)
    // The face storm's pushes (DeviceConfig::face_storm_records).
    std::thread storm;
    std::mutex storm_mu;
    std::condition_variable storm_cv;
    bool storm_stop = false;

    struct Conn;
    std::mutex conns_mu;
    std::set<Conn*> conns;

    void serve(int fd, int id);
    void serve_private(Conn& c, const uint8_t first[4]);
    void serve_stream(Conn& c, const uint8_t first[4], const std::string& relay_tag);

    Faults faults_now() const { std::lock_guard<std::mutex> lk(mu); return faults; }
    // The login password: the account list (505) can change it.
    std::string password_now() const { std::lock_guard<std::mutex> lk(mu); return cfg.password; }
    void set_password(const std::string& p) { std::lock_guard<std::mutex> lk(mu); cfg.password = p; }
    template <class F> void record(F&& f) { { std::lock_guard<std::mutex> lk(mu); f(); } cv.notify_all(); }
    Bytes info_block(uint32_t word) const;
    Bytes frame_at(int channel, uint64_t index, int number);
};

// One client connection.
struct Device::Impl::Conn {
    int fd = -1;
    int id = 0;
    std::mutex send_mu;
    std::atomic<bool> stop{false};
    // Private protocol.
    std::atomic<int> mode{0}; // what the device sends in: 0, 1, 2, 4
    Bytes key, iv;
    std::atomic<uint32_t> env_seq{0};
    bool srp_done = false;
    std::unique_ptr<SrpServer> srp;
    std::string srp_A, srp_identity;
    std::atomic<bool> logged_in{false};
    std::atomic<bool> main{false};
    std::thread media;
    // Stream protocol.
    Bytes skey;
    bool clear = false;
    std::string session_id, check_id;
    size_t stream_index = 0;
    std::mutex flow_mu;
    std::condition_variable flow_cv;
    int more_requests = 0;
    uint32_t frame_seq = 0;

    Impl* dev = nullptr;

    bool send(const Bytes& b, bool media = false)
    {
        std::lock_guard<std::mutex> lk(send_mu);
        return write(b, media);
    }
    // Builds one private-protocol message in the connection's mode.
    Bytes build(MsgHead h, const Bytes& payload, int hostile_block = 0);
    bool send_msg(const MsgHead& h, const Bytes& payload)
    {
        std::lock_guard<std::mutex> lk(send_mu);
        Bytes b = build(h, payload);
        return write(b);
    }
    // Under send_mu: whole, or byte by byte while the device trickles.
    bool write(const Bytes& b, bool media = false)
    {
        int trickle = 0;
        if (dev) {
            Faults f = dev->faults_now();
            trickle = media && f.trickle_media_ms > 0 ? f.trickle_media_ms : f.trickle_ms;
        }
        if (trickle <= 0)
            return net::write_all(fd, b.data(), b.size());
        for (size_t i = 0; i < b.size(); ++i) {
            if (stop || !net::write_all(fd, b.data() + i, 1))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(trickle));
        }
        return true;
    }
};

} // namespace zt_devsim
