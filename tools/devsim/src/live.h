// Live streams of the simulated device over the private protocol: the frame
// loop (real media or made-up frames, paced at the frame rate, audio after
// each picture, jumps to the next key frame on request), the UDP side
// (open token, packs as datagrams) and what tests observe of it all.
#pragma once
#include "zt_devsim/devsim.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace zt_devsim {

struct Clip;

namespace live {

// The packs of one frame: 12-byte pack head and at most 1400 frame bytes each.
Bytes packs_of(const Bytes& frame, Hostile hostile);
// The same packs one by one (one datagram each over UDP).
std::vector<Bytes> pack_list(const Bytes& frame, Hostile hostile);

class LiveHub {
public:
    using FrameSource = std::function<Bytes(int channel, uint64_t index, int number)>;
    using FaultSource = std::function<Faults()>;

    LiveHub(const DeviceConfig& cfg, FaultSource faults, FrameSource made_up);
    ~LiveHub();

    // UDP on the device's port number; false when it cannot bind (no UDP then).
    bool start_udp(const std::string& address, uint16_t port);

    // Records an open or a refusal; the stream number (0 for a refusal).
    int record_open(int connection, int channel, int stream_type, bool udp, uint16_t result);
    // Sends pictures (and audio) through send until it fails or stop is set.
    void run(int stream, int channel, const std::function<bool(const Bytes&)>& send, const std::atomic<bool>& stop);

    // Message 82 on a main connection: the result code and the stream id.
    uint16_t open_udp(int connection, const Bytes& payload, uint32_t& stream_id);
    void close_udp(uint32_t stream_id);
    void close_udp_of(int connection);

    void key_request(int channel);
    // Offline channels send nothing on their streams until back online.
    void set_channel_online(int channel, bool online);
    bool channel_online(int channel) const;
    // A channel whose pictures the device holds back (its streams stay open).
    void set_withheld(int channel, bool withheld);

    std::vector<LiveOpen> opens() const;
    std::vector<std::string> log() const;
    // The configured refusal of a channel's open (0: none).
    uint16_t channel_refusal(int channel) const;
    std::vector<SentFrame> sent(int stream) const;
    uint64_t sent_count(int stream) const;
    int running() const { return running_.load(); }
    int key_requests() const;

private:
    struct UdpStream;
    void udp_loop();
    // The pictures of a channel's stream type; null: made-up frames.
    std::shared_ptr<const Clip> clip_for(int channel, int stream_type) const;
    Bytes frame_for(const Clip* clip, int channel, uint64_t& index, int number, uint64_t base_us, int fps,
                    bool undecodable);

    DeviceConfig cfg_;
    FaultSource faults_;
    FrameSource made_up_;
    std::shared_ptr<const Clip> clip_;
    std::shared_ptr<const Clip> fisheye_; // the fisheye channel's pictures
    std::shared_ptr<const Clip> uhd_;     // the 3840 x 2160 channel's pictures

    mutable std::mutex mu_;
    std::vector<LiveOpen> opens_;
    std::vector<std::string> log_;
    struct LastClose {
        int stream_type = 0;
        std::chrono::steady_clock::time_point at;
    };
    std::map<int, LastClose> last_close_; // by channel
    std::map<int, LiveOpen> streaming_;    // running streams by number
    void add_log(const std::string& line); // with mu_ held
    std::map<int, std::vector<SentFrame>> sent_;
    std::map<int, uint64_t> sent_count_; // frames sent, kept with or without their digests
    std::map<int, int> key_wanted_; // per channel, counts requests
    std::set<int> offline_;
    std::set<int> withheld_;
    int key_total_ = 0;
    std::atomic<int> running_{0};

    int udp_fd_ = -1;
    std::thread udp_thread_;
    std::atomic<bool> stopping_{false};
    std::map<std::string, std::vector<uint8_t>> udp_peers_; // token -> sockaddr bytes
    std::map<uint32_t, std::unique_ptr<UdpStream>> udp_streams_;
    uint32_t next_udp_id_ = 0x7000;
};

} // namespace live
} // namespace zt_devsim
