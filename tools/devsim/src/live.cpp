/*
 * Feeds live pictures and sound to clients at the configured frame rate and keeps a record of what
 * was opened and sent. An open is first entered by record_open(), which gives the stream its
 * number; run() then paces that stream on its own thread until it is stopped, cut or its send
 * function fails. Over UDP a client first fetches a token, and open_udp() trades it for the
 * address the packs go to. The lists, logs and counters are shared under one mutex, so threads
 * that run streams must be joined without holding it.
 */
#include "live.h"

#include "fisheye.h"
#include "media.h"
#include "proto.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zt_devsim {

uint64_t payload_digest(const uint8_t* p, size_t n)
{
    // Four lanes of eight bytes a step: a byte at a time cost the device
    // more than the client's whole receive path on large downloads.
    constexpr uint64_t kPrime = 1099511628211ull;
    // The length goes into the first lane, and the lanes start from different values, so equal
    // words in different lanes do not give equal states.
    uint64_t h[4] = {1469598103934665603ull ^ n, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
    size_t i = 0;
    // For 100 bytes this loop takes three steps over 96 bytes, and the byte loop at the end takes
    // the last 4.
    for (; i + 32 <= n; i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            // Words are read in the host's byte order, so digests compare only between machines of
            // the same order.
            std::memcpy(&w, p + i + 8 * size_t(k), 8);
            h[k] = (h[k] ^ w) * kPrime;
            // Multiplication carries changes only towards the high bits; the shift brings them
            // back down for the next round.
            h[k] ^= h[k] >> 29;
        }
    }
    uint64_t r = h[0];
    for (int k = 1; k < 4; ++k)
        r = (r ^ h[k]) * kPrime;
    for (; i < n; ++i) {
        r ^= p[i];
        r *= kPrime;
    }
    return r;
}

namespace live {

namespace {

// The system clock, not the steady one used for pacing: these values go into frames as time of
// day.
uint64_t wall_us()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count());
}

// G.711 has one byte per sample, so this is also the number of bytes per second.
constexpr uint16_t kAudioRate = 8000;

} // namespace

// Cuts a finished frame into packs of 1400 bytes, each with a 12-byte head. The frame must hold at
// least its own head, since number and kind are read from it. The hostile cases bend the head
// fields or add packs, while the frame's own bytes stay as they are.
std::vector<Bytes> pack_list(const Bytes& fr, Hostile hostile)
{
    std::vector<Bytes> out;
    // Sends a frame of up to 8192 bytes as a single pack; larger frames are cut as usual even in
    // this case.
    const bool whole = hostile == Hostile::PackOneOversize && fr.size() <= 8192;
    const size_t unit = whole ? fr.size() : 1400;
    // Rounded up: 3000 bytes give 3 packs of 1400, 1400 and 200.
    const size_t n = (fr.size() + unit - 1) / unit;
    const uint32_t frame_no = get_u32(fr.data() + 8);
    // The size written in the head is passed apart from the real length, so that a pack can claim
    // more than it carries. Bytes 0 and 1 stay zero.
    auto one = [&](uint16_t num, uint16_t idx, const uint8_t* data, size_t len, uint16_t sz) {
        Bytes p(12 + len);
        put_u16(p.data() + 2, num);
        put_u32(p.data() + 4, frame_no);
        put_u16(p.data() + 8, idx);
        put_u16(p.data() + 10, sz);
        if (len) std::memcpy(p.data() + 12, data, len);
        out.push_back(std::move(p));
    };
    for (size_t k = 0; k < n; ++k) {
        size_t len = std::min<size_t>(unit, fr.size() - k * unit);
        uint16_t num = uint16_t(n), idx = uint16_t(k), sz = uint16_t(len);
        if (hostile == Hostile::PackCountZero) num = 0;
        if (hostile == Hostile::PackIndexBeyond) idx = uint16_t(n + k);
        if (hostile == Hostile::PackSizeTooBig) sz = 8193;
        // Hits only P frames whose number ends in 3, such as 3, 13 and 23, so the frames between
        // them still arrive whole.
        if (hostile == Hostile::PackCount65535 && fr[4] == 'P' && frame_no % 10 == 3) num = 65535;
        one(num, idx, fr.data() + k * unit, len, sz);
        // Repeats the second pack, so a frame that fits in one pack has no duplicate.
        if (k == 1 && hostile == Hostile::PackDuplicate)
            one(num, idx, fr.data() + k * unit, len, sz);
        if (k == 0 && hostile == Hostile::PackRogue) {
            // Claims an index past the frame's own count, with junk.
            const Bytes junk(1400, 0xEE);
            // For a frame of 3 packs this one claims index 43 of 53, under the same frame number.
            one(uint16_t(n + 50), uint16_t(n + 40), junk.data(), junk.size(), uint16_t(junk.size()));
        }
    }
    return out;
}

// The same packs joined end to end in one buffer.
Bytes packs_of(const Bytes& fr, Hostile hostile)
{
    Bytes out;
    for (const Bytes& p : pack_list(fr, hostile))
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One UDP stream with its thread. The map owns it, and whoever takes it out of the map must set
// stop and join the thread before it is destroyed.
struct LiveHub::UdpStream {
    int connection = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

LiveHub::LiveHub(const DeviceConfig& cfg, FaultSource faults, FrameSource made_up)
    : cfg_(cfg), faults_(std::move(faults)), made_up_(std::move(made_up))
{
    // For synthetic media clip_ stays empty, which makes frame_for() fall back to the made-up
    // frames.
    if (cfg_.media != MediaKind::Synthetic)
        clip_ = media_clip(cfg_.media == MediaKind::H265, cfg_.width, cfg_.height, cfg_.fps, cfg_.gop,
                           cfg_.media_cache_dir, cfg_.media_kbps);
    if (cfg_.fisheye_channel >= 0)
        fisheye_ = fisheye_clip(cfg_.fisheye_size, cfg_.fps, cfg_.gop, cfg_.media_cache_dir);
    if (cfg_.uhd_channel >= 0)
        uhd_ = media_clip(false, 3840, 2160, cfg_.fps, cfg_.gop, cfg_.media_cache_dir);
    // Made before any open, a few at a time: a first open must not wait
    // for the encoder.
    if (clip_ && cfg_.labelled_streams) {
        // The shared counter hands out each number once: 5 stands for channel 2, stream type 1.
        // The four threads are joined before the constructor returns.
        std::atomic<int> next{0};
        const int total = 2 * std::max(0, cfg_.channels);
        std::vector<std::thread> makers;
        for (int t = 0; t < 4; ++t)
            makers.emplace_back([&] {
                for (int k = next++; k < total; k = next++)
                    clip_for(k / 2, k % 2);
            });
        for (std::thread& t : makers)
            t.join();
    }
}

// The streams are moved out under the lock but joined without it, because run() takes the same
// mutex on its way out. The socket is closed only after the streams and the receiving loop have
// ended, as both use it.
LiveHub::~LiveHub()
{
    stopping_ = true;
    std::map<uint32_t, std::unique_ptr<UdpStream>> streams;
    {
        std::lock_guard<std::mutex> lk(mu_);
        streams.swap(udp_streams_);
    }
    for (auto& kv : streams) {
        kv.second->stop = true;
        if (kv.second->thread.joinable())
            kv.second->thread.join();
    }
    if (udp_fd_ >= 0)
        ::shutdown(udp_fd_, SHUT_RDWR);
    if (udp_thread_.joinable())
        udp_thread_.join();
    if (udp_fd_ >= 0)
        ::close(udp_fd_);
}

// Takes a literal IPv4 address only. On failure it returns false with no socket kept and no thread
// started.
bool LiveHub::start_udp(const std::string& address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        return false;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return false;
    }
    // Wakes the receiving loop every 200 ms so that it sees the stop flag when no datagram comes.
    timeval tv{0, 200000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // A large frame leaves as many packs in one burst; 1 MiB asks for room to hold them.
    int sndbuf = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    // Set before the thread starts, since the loop reads it without a lock.
    udp_fd_ = fd;
    udp_thread_ = std::thread([this] { udp_loop(); });
    return true;
}

// Requests on the UDP port: 81 hands out the token that message 82 on the
// main connection names. Anything else (an SRP-6 handshake included) is
// refused: this device keeps no keys for its UDP side.
void LiveHub::udp_loop()
{
    std::vector<uint8_t> dg(65536);
    while (!stopping_) {
        sockaddr_storage from{};
        socklen_t fl = sizeof from;
        ssize_t r = ::recvfrom(udp_fd_, dg.data(), dg.size(), 0, reinterpret_cast<sockaddr*>(&from), &fl);
        if (r < 0)
            continue;
        if (size_t(r) < kHeadLen)
            continue;
        Bytes m(dg.begin(), dg.begin() + r);
        const bool scrambled = (m[0] & 3) == 2;
        // The upper six bits of the first byte are the length of the head's extension: 0x0A means
        // scrambled, with 8 extra bytes.
        size_t ext = m[0] & 0xFC;
        if (kHeadLen + ext > m.size())
            continue;
        // The first two bytes are never scrambled, as they are needed to learn whether and how far
        // to unscramble.
        if (scrambled)
            unscramble(m.data() + 2, 14 + ext);
        MsgHead h = MsgHead::decode(m.data());
        // The size in the head must match the datagram exactly; otherwise it is dropped without an
        // answer.
        if (h.size != m.size() - kHeadLen - ext)
            continue;
        MsgHead rh;
        rh.type = h.type;
        rh.sub = h.sub;
        rh.seq = h.seq;
        Bytes body;
        if (h.type == 81) {
            Bytes token = random_bytes(64);
            {
                std::lock_guard<std::mutex> lk(mu_);
                // The sender's address is kept as raw bytes under the token, ready to be handed to
                // sendto() once open_udp() names that token.
                udp_peers_[std::string(token.begin(), token.end())] =
                    std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&from), reinterpret_cast<uint8_t*>(&from) + fl);
            }
            body = token;
        } else {
            rh.ack = 1;
        }
        rh.size = uint32_t(body.size());
        rh.flags = scrambled ? 2 : 0;
        Bytes out(kHeadLen);
        rh.encode(out.data());
        out.insert(out.end(), body.begin(), body.end());
        if (scrambled) {
            // Head and body are scrambled in separate calls, each from its own start, and the
            // first two bytes stay plain.
            scramble(out.data() + 2, 14);
            scramble(out.data() + kHeadLen, body.size());
        }
        ::sendto(udp_fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), fl);
    }
}

// Enters refused opens too, but only accepted ones get a number and count as streaming. Must come
// before run(), which looks up the stream type here.
int LiveHub::record_open(int connection, int channel, int stream_type, bool udp, uint16_t result)
{
    std::lock_guard<std::mutex> lk(mu_);
    LiveOpen o;
    o.connection = connection;
    o.channel = channel;
    o.stream_type = stream_type;
    o.udp = udp;
    o.result = result;
    if (result == 0) {
        // One above the highest number so far. Closed streams stay in opens_, so a number is not
        // given twice.
        int n = 0;
        for (auto& x : opens_)
            n = std::max(n, x.stream);
        o.stream = n + 1;
    }
    opens_.push_back(o);
    // A switch, from the device's view: the channel again in another type
    // while its stream still winds down (a client's stop and its new open
    // cross on the wire), or just after its close.
    int previous = -1;
    for (const auto& [n, s] : streaming_)
        if (s.channel == channel && s.stream_type != stream_type)
            previous = s.stream_type;
    auto last = last_close_.find(channel);
    // A close counts as half of a switch for two seconds, and only when no stream of another type
    // is still running on the channel.
    if (previous < 0 && last != last_close_.end() && last->second.stream_type != stream_type &&
        std::chrono::steady_clock::now() - last->second.at < std::chrono::seconds(2))
        previous = last->second.stream_type;
    if (result == 0 && previous >= 0)
        add_log("live switch ch=" + std::to_string(channel) + " type=" + std::to_string(previous) + "->" +
                std::to_string(stream_type));
    if (result == 0)
        streaming_[o.stream] = o;
    add_log("live open ch=" + std::to_string(channel) + " stream=" + std::to_string(o.stream) +
            " type=" + std::to_string(stream_type) + " udp=" + (udp ? "1" : "0") + " result=" + std::to_string(result));
    return o.stream;
}

// The caller must hold mu_: this takes no lock itself, and the mutex cannot be locked twice by one
// thread.
void LiveHub::add_log(const std::string& line)
{
    log_.push_back(line);
    if (cfg_.print_live_log)
        std::fprintf(stderr, "devsim %s: %s\n", cfg_.name.c_str(), line.c_str());
}

std::vector<std::string> LiveHub::log() const
{
    std::lock_guard<std::mutex> lk(mu_);
    return log_;
}

// The fault settings are asked anew at each call, so a change applies to the next open. 0 means
// the channel is not refused.
uint16_t LiveHub::channel_refusal(int channel) const
{
    const Faults f = faults_();
    auto it = f.channel_open_results.find(channel);
    return it == f.channel_open_results.end() ? 0 : it->second;
}

// The special channels come first, whatever the stream type, then the labelled clip, then the
// common one. An empty result means made-up frames.
std::shared_ptr<const Clip> LiveHub::clip_for(int channel, int stream_type) const
{
    if (fisheye_ && channel == cfg_.fisheye_channel)
        return fisheye_;
    if (uhd_ && channel == cfg_.uhd_channel)
        return uhd_;
    if (clip_ && cfg_.labelled_streams) {
        // Type 0 gets the main picture size, other types the sub stream's size.
        const bool main = stream_type == 0;
        auto c = labelled_clip(cfg_.media == MediaKind::H265, channel, stream_type,
                               main ? cfg_.width : cfg_.sub_width, main ? cfg_.height : cfg_.sub_height, cfg_.fps,
                               cfg_.gop, cfg_.media_cache_dir);
        if (c)
            return c;
    }
    return clip_;
}

// index picks the unit in the clip and may jump ahead to a key frame; number is the frame's own
// count and goes on without gaps.
Bytes LiveHub::frame_for(const Clip* clip, int channel, uint64_t& index, int number, uint64_t base_us, int fps,
                         bool undecodable)
{
    if (!clip)
        return made_up_(channel, index, number);
    const Clip& c = *clip;
    const size_t n = c.units.size();
    FrameInfo f;
    // The remainder makes the clip repeat from its start when index passes its end.
    f.kind = c.key[index % n] ? 'I' : 'P';
    f.codec = c.codec;
    f.channel = uint8_t(channel);
    f.number = number;
    f.time_us = wall_us() + uint64_t(cfg_.live_clock_offset_us);
    // Computed from the frame number rather than added up, so rounding does not pile up: at 30
    // frames a second, number 1 is 33333 us and number 30 exactly 1000000.
    f.pts_us = base_us + uint64_t(number) * 1000000ull / uint64_t(fps);
    f.width = c.width;
    f.height = c.height;
    f.fps = uint8_t(fps);
    // Compared by pointer, so only the fisheye clip's frames carry the flag.
    if (clip == fisheye_.get())
        f.word38 = kFisheyeFrameFlag;
    if (!undecodable)
        return make_frame(f, c.units[index % n]);
    // Bytes of 0x80 and above hold no start code: nothing for a decoder.
    Bytes junk(c.units[index % n].size());
    // Seeded from the frame number, so the same frame gets the same junk on each run. The junk has
    // the length of the real unit, which keeps frame sizes as they were.
    uint32_t x = uint32_t(number) * 2654435761u + 1u;
    for (uint8_t& b : junk) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(0x80 | (x & 0x7F));
    }
    return make_frame(f, junk);
}

// Blocks for the life of a stream. send returning false ends it, as do the stop flag and the
// configured cut.
void LiveHub::run(int stream, int channel, const std::function<bool(const Bytes&)>& send, const std::atomic<bool>& stop)
{
    ++running_;
    const int fps = std::max(1, cfg_.fps);
    const auto period = std::chrono::microseconds(1000000 / fps);
    const uint64_t base_us = wall_us() + uint64_t(cfg_.live_clock_offset_us);
    // At 25 frames a second, 320 bytes of sound go with each picture.
    const size_t audio_chunk = kAudioRate / size_t(fps);
    int key_seen;
    int stream_type = 0;
    {
        std::lock_guard<std::mutex> lk(mu_);
        // Requests made before this stream began are already counted here and cause no jump.
        key_seen = key_wanted_[channel];
        auto it = streaming_.find(stream);
        if (it != streaming_.end())
            stream_type = it->second.stream_type;
    }
    const std::shared_ptr<const Clip> clip = clip_for(channel, stream_type);
    bool was_offline = false;
    // Read once at the start, unlike the other faults, which are asked again for each frame.
    const int cut = faults_().live_cut_after_frames;
    uint64_t index = 0;
    size_t audio_pos = 0;
    int32_t audio_no = 0;
    auto next = std::chrono::steady_clock::now();
    auto record = [&](const Bytes& fr) {
        // The frame head is 40 bytes; number, kind, time and digest are read relative to it, and
        // shorter data is not recorded.
        if (fr.size() < 40)
            return;
        SentFrame s;
        if (cfg_.record_sent) {
            s.number = int32_t(get_u32(fr.data() + 8));
            s.kind = char(fr[4]);
            s.length = uint32_t(fr.size() - 40);
            s.digest = payload_digest(fr.data() + 40, fr.size() - 40);
            s.time_us = get_u64(fr.data() + 16);
        }
        // Locked only now, so that the digest of a large frame does not hold up other streams.
        std::lock_guard<std::mutex> lk(mu_);
        ++sent_count_[stream];
        if (cfg_.record_sent)
            sent_[stream].push_back(s);
    };
    for (int number = 0; !stop; ++number) {
        {
            // A key-frame request: go on at the next key frame at once.
            std::lock_guard<std::mutex> lk(mu_);
            int k = key_wanted_[channel];
            const bool offline = offline_.count(channel) > 0 || withheld_.count(channel) > 0;
            // Back online: a key frame first, as after a request.
            if (k != key_seen || (was_offline && !offline)) {
                key_seen = k;
                const uint64_t gop = uint64_t(clip ? clip->gop : std::max(1, cfg_.gop));
                // With a group of 25 frames, index 37 moves on to 50, while index 50 is already a
                // key frame and stays.
                if (index % gop != 0)
                    index = (index / gop + 1) * gop;
            }
            was_offline = offline;
        }
        if (was_offline) {
            // The schedule moves on during the pause too; otherwise the stream would rush to catch
            // up once the channel is back.
            next += period;
            while (!stop && std::chrono::steady_clock::now() < next)
                std::this_thread::sleep_until(
                    std::min(next, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
            // Cancels the loop's increment, so frame numbers continue without a gap after the
            // pause.
            --number;
            continue;
        }
        const Faults now = faults_();
        Bytes fr = frame_for(clip.get(), channel, index, number, base_us, fps,
                             now.undecodable_channels.count(channel) > 0);
        ++index;
        if (cfg_.before_live_frame)
            cfg_.before_live_frame(number);
        // Recorded before sending, so a client that has the frame finds its record. A frame whose
        // sending fails is therefore counted as well.
        record(fr);
        if (!send(fr))
            break;
        // Sound comes from the common clip even when the picture is from another one. The last
        // test skips frame rates above 8000, where a chunk would be empty.
        if (cfg_.audio && clip_ && !clip_->audio.empty() && audio_chunk) {
            const Bytes& a = clip_->audio;
            Bytes pcm(audio_chunk);
            for (size_t i = 0; i < audio_chunk; ++i)
                pcm[i] = a[(audio_pos + i) % a.size()];
            audio_pos = (audio_pos + audio_chunk) % a.size();
            FrameInfo f;
            f.kind = 'A';
            f.codec = 1; // G.711 A-law
            f.channel = uint8_t(channel);
            // Sound frames have their own count, while their presentation time below is that of
            // the picture just sent.
            f.number = audio_no++;
            f.time_us = wall_us() + uint64_t(cfg_.live_clock_offset_us);
            f.pts_us = base_us + uint64_t(number) * 1000000ull / uint64_t(fps);
            Bytes af = make_frame(f, pcm);
            // Written over the finished head: in a sound frame, bytes 32 to 39 hold rate,
            // channels, bits and chunk length.
            put_u32(af.data() + 32, kAudioRate);
            af[36] = 1;  // channels
            af[37] = 16; // bits per sample after decoding
            put_u16(af.data() + 38, uint16_t(audio_chunk));
            record(af);
            if (!send(af))
                break;
        }
        // Counts pictures only: a cut of 10 ends the stream after number 9. 0 means no cut.
        if (cut && number + 1 >= cut)
            break;
        // Added to the planned time, not to the present one, so a late frame is made up for and
        // the rate holds. The sleep goes in slices of at most 50 ms to notice a stop soon.
        next += period;
        while (!stop && std::chrono::steady_clock::now() < next)
            std::this_thread::sleep_until(std::min(next, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    }
    {
        std::lock_guard<std::mutex> lk(mu_);
        int type = 0;
        for (const LiveOpen& o : opens_)
            if (o.stream == stream)
                type = o.stream_type;
        // Done under the same lock as the note of the close, so record_open() sees the channel
        // either still streaming or just closed.
        streaming_.erase(stream);
        last_close_[channel] = LastClose{type, std::chrono::steady_clock::now()};
        add_log("live close stream=" + std::to_string(stream) + " ch=" + std::to_string(channel) +
                " frames=" + std::to_string(index));
    }
    --running_;
}

// The payload holds the 64-byte token, the channel at 64 and the stream type at 68. A shorter one
// is refused without being recorded.
uint16_t LiveHub::open_udp(int connection, const Bytes& payload, uint32_t& stream_id)
{
    if (payload.size() < 72)
        return 1;
    const std::string token(payload.begin(), payload.begin() + 64);
    const int channel = int(get_u32(payload.data() + 64));
    const int stream_type = payload[68];
    std::vector<uint8_t> peer;
    {
        std::lock_guard<std::mutex> lk(mu_);
        auto it = udp_peers_.find(token);
        if (it != udp_peers_.end()) {
            peer = it->second;
            // A token works once: it is used up here even if the open is then refused.
            udp_peers_.erase(it);
        }
    }
    Faults f = faults_();
    const uint16_t refusal = channel_refusal(channel);
    // A forced result wins over the channel's refusal, and an unknown token comes last, with 1.
    uint16_t code = f.udp_open_result ? f.udp_open_result : refusal ? refusal : peer.empty() ? 1 : 0;
    int stream = record_open(connection, channel, stream_type, true, code);
    if (code != 0)
        return code;
    auto s = std::make_unique<UdpStream>();
    s->connection = connection;
    // The map takes ownership below, but the object itself does not move, so the thread can use
    // this pointer until it is joined.
    UdpStream* sp = s.get();
    {
        std::lock_guard<std::mutex> lk(mu_);
        stream_id = ++next_udp_id_;
        udp_streams_[stream_id] = std::move(s);
    }
    sp->thread = std::thread([this, sp, stream, channel, peer] {
        auto send = [&](const Bytes& fr) {
            // The hostile setting is read per frame, so it can change while the stream runs.
            for (const Bytes& p : pack_list(fr, faults_().hostile)) {
                ssize_t r = ::sendto(udp_fd_, p.data(), p.size(), 0,
                                     reinterpret_cast<const sockaddr*>(peer.data()), socklen_t(peer.size()));
                // A full socket buffer drops the datagram, as a network would.
                if (r < 0 && errno != ENOBUFS && errno != EAGAIN)
                    return false;
            }
            return true;
        };
        run(stream, channel, send, sp->stop);
    });
    return 0;
}

// Taken out of the map under the lock, then joined without it, since the ending run() needs the
// mutex. An unknown or already closed id does nothing.
void LiveHub::close_udp(uint32_t id)
{
    std::unique_ptr<UdpStream> s;
    {
        std::lock_guard<std::mutex> lk(mu_);
        auto it = udp_streams_.find(id);
        if (it == udp_streams_.end())
            return;
        s = std::move(it->second);
        udp_streams_.erase(it);
    }
    s->stop = true;
    if (s->thread.joinable())
        s->thread.join();
}

// The ids are gathered first, because close_udp() locks the mutex itself and erases from the map
// being walked.
void LiveHub::close_udp_of(int connection)
{
    std::vector<uint32_t> ids;
    {
        std::lock_guard<std::mutex> lk(mu_);
        for (auto& kv : udp_streams_)
            if (kv.second->connection == connection)
                ids.push_back(kv.first);
    }
    for (uint32_t id : ids)
        close_udp(id);
}

// Running streams of the channel are not closed: run() pauses them and resumes at a key frame.
void LiveHub::set_channel_online(int channel, bool online)
{
    std::lock_guard<std::mutex> lk(mu_);
    if (online)
        offline_.erase(channel);
    else
        offline_.insert(channel);
    add_log(std::string("channel ") + (online ? "online" : "offline") + " ch=" + std::to_string(channel));
}

// Stops the pictures like an offline channel, but channel_online() still reports the channel as
// online.
void LiveHub::set_withheld(int channel, bool withheld)
{
    std::lock_guard<std::mutex> lk(mu_);
    if (withheld)
        withheld_.insert(channel);
    else
        withheld_.erase(channel);
    add_log(std::string("pictures ") + (withheld ? "withheld" : "sent") + " ch=" + std::to_string(channel));
}

bool LiveHub::channel_online(int channel) const
{
    std::lock_guard<std::mutex> lk(mu_);
    return offline_.count(channel) == 0;
}

// A counter rather than a flag: each stream of the channel compares it with the value it saw last,
// so one request reaches them all. Several requests between two frames cause one jump.
void LiveHub::key_request(int channel)
{
    std::lock_guard<std::mutex> lk(mu_);
    ++key_wanted_[channel];
    ++key_total_;
}

std::vector<LiveOpen> LiveHub::opens() const
{
    std::lock_guard<std::mutex> lk(mu_);
    return opens_;
}

// Counts picture and sound frames together, and also when record_sent is off. An unknown stream
// gives 0.
uint64_t LiveHub::sent_count(int stream) const
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = sent_count_.find(stream);
    return it == sent_count_.end() ? 0 : it->second;
}

// Filled only while record_sent is on; otherwise the list is empty though sent_count() rises.
std::vector<SentFrame> LiveHub::sent(int stream) const
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = sent_.find(stream);
    return it == sent_.end() ? std::vector<SentFrame>() : it->second;
}

// The total over all channels, including requests that no stream was there to serve.
int LiveHub::key_requests() const
{
    std::lock_guard<std::mutex> lk(mu_);
    return key_total_;
}

} // namespace live
} // namespace zt_devsim
