// Playback, talk, downloads and pictures of the private protocol, from the
// device's side.
#include "private_media.h"

#include "net.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>

namespace zt_devsim {

// State shared by the threads that serve connections and the callers that set faults or read
// results; `mu` guards all of it. The code below only appends to `sessions`, and a Session keeps
// an index instead of a reference, because a push_back from another connection may move the
// elements.
struct MediaSessions::Impl {
    mutable std::mutex mu;
    mutable std::condition_variable cv;
    MediaFaults faults;
    int picture_refused = 0;
    // These four flags remember that a one-shot fault has fired, across connections: a client that
    // reconnects after a drop is then served normally. set_faults() clears them.
    bool dropped = false;
    bool stalled = false;
    bool paused = false;
    bool trickled = false;
    std::map<int, std::vector<std::pair<uint64_t, Bytes>>> pictures;
    std::vector<MediaSession> sessions;
    // Channels with an open talk, each with its talk's socket. A talk the
    // device ends frees its channel at once, as the socket goes.
    std::map<int, int> talking;
    std::vector<ThumbnailAnswer> thumbnails;
    int thumbnail_refused = 0;
    int end_generation = 0; // raised by end_playbacks()
    // Runs `f` under the lock, then wakes the waiters in wait() so they look at the changed state.
    // `f` must not call anything that takes `mu` again, as the mutex is not recursive.
    template <class F> void record(F&& f)
    {
        {
            std::lock_guard<std::mutex> lk(mu);
            f();
        }
        cv.notify_all();
    }
};

MediaSessions::MediaSessions() : d_(std::make_unique<Impl>()) {}
MediaSessions::~MediaSessions() = default;

// New settings also re-arm the one-shot faults and restart the refusal counts. A running session
// sees the new drop, stall, pause and trickle values at its next frame, while the result codes of
// an open come from a copy taken when that open arrives.
void MediaSessions::set_faults(const MediaFaults& f)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->faults = f;
    d_->picture_refused = 0;
    d_->thumbnail_refused = 0;
    d_->dropped = false;
    d_->stalled = false;
    d_->paused = false;
    d_->trickled = false;
}

// A count and not a flag: each playback compares it with the value it saw at its start, so
// playbacks running now skip to their end mark and later ones are not touched.
void MediaSessions::end_playbacks()
{
    d_->record([&] { ++d_->end_generation; });
}

MediaFaults MediaSessions::faults() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->faults;
}

void MediaSessions::set_pictures(int channel, std::vector<std::pair<uint64_t, Bytes>> p)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->pictures[channel] = std::move(p);
}

// Returns a copy, so a caller can send the pictures over a slow socket without holding the lock.
// An unknown channel gives an empty list.
std::vector<std::pair<uint64_t, Bytes>> MediaSessions::pictures(int channel) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    auto it = d_->pictures.find(channel);
    return it == d_->pictures.end() ? std::vector<std::pair<uint64_t, Bytes>>() : it->second;
}

// Both ends of the range count: with pictures at 10, 20 and 30, a call for 10 to 20 removes two
// and returns 2.
size_t MediaSessions::remove_pictures(int channel, uint64_t from_us, uint64_t to_us)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    auto& v = d_->pictures[channel];
    const size_t before = v.size();
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const std::pair<uint64_t, Bytes>& p) { return p.first >= from_us && p.first <= to_us; }),
            v.end());
    return before - v.size();
}

void MediaSessions::set_thumbnails(std::vector<ThumbnailAnswer> answers)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->thumbnails = std::move(answers);
}

// Shutting the socket makes the talk's blocked read fail, which ends serve_talk(). This happens
// under the lock because serve_talk() removes its entry under the same lock before it leaves, so a
// socket still listed here belongs to a talk that has not ended yet.
int MediaSessions::close_talks()
{
    int ended = 0;
    {
        std::lock_guard<std::mutex> lk(d_->mu);
        for (const auto& talk : d_->talking)
            net::shut(talk.second);
        ended = int(d_->talking.size());
        d_->talking.clear();
    }
    d_->cv.notify_all();
    return ended;
}

std::vector<MediaSession> MediaSessions::sessions() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->sessions;
}

// `ready` runs with the lock held, so it must look only at the list it is given; calling another
// method of this class from it would deadlock. On timeout the result is what `ready` says at that
// moment.
bool MediaSessions::wait(const std::function<bool(const std::vector<MediaSession>&)>& ready,
                         std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lk(d_->mu);
    return d_->cv.wait_for(lk, timeout, [&] { return ready(d_->sessions); });
}

namespace {

constexpr uint16_t kPlayOpen = 121, kKeyPlayOpen = 404, kDownload = 131, kPictureDownload = 406, kPicture = 277;
constexpr uint16_t kThumbnails = 811, kChannelThumbnails = 812;

// The 40-byte frame head holds the time in microseconds at byte 16; a buffer too short to hold it
// counts as time 0.
uint64_t frame_time(const Bytes& f) { return f.size() >= 24 ? get_u64(f.data() + 16) : 0; }
bool is_key(const Bytes& f) { return f.size() > 4 && (f[4] == 'I' || f[4] == 'V'); }

// G.711 A-law: sign, three bits of exponent and four of mantissa, with alternate bits inverted by
// 0x55. For 1000 the highest bit set is 0x200, so the exponent is 2, the mantissa (1000 >> 5) & 15
// = 15, and 0x80 | 0x20 | 0x0F = 0xAF becomes 0xFA.
uint8_t alaw_of(int16_t pcm)
{
    int sign = pcm >= 0 ? 0x80 : 0x00;
    // Negative values map to -pcm - 1, so -1 gives 0 and -32768 gives 32767, which still fits the
    // 15 bits searched below.
    int v = pcm >= 0 ? pcm : -pcm - 1;
    int exponent = 7;
    for (int mask = 0x4000; exponent > 0 && !(v & mask); mask >>= 1)
        --exponent;
    int mantissa = exponent == 0 ? (v >> 4) & 0x0F : (v >> (exponent + 3)) & 0x0F;
    return uint8_t((sign | (exponent << 4) | mantissa) ^ 0x55);
}

// One media connection as the device sees it: it wraps what is sent and opens what arrives
// according to the link's mode. Playback and talk use it from two threads at once. The sending
// thread owns `frame_seq_` and the pause and trickle settings, the reading thread owns `pending_`
// and `last_encrypted_`; whole writes are kept apart by `send_mu`.
class Link {
public:
    explicit Link(PrivateLink l) : l_(std::move(l)) {}
    const PrivateLink& l() const { return l_; }
    bool v1() const { return l_.mode == 4; }

    // One message in the connection's mode; `frame_flag` is byte 28 of a
    // GCM block (the client then encrypts its V1 frames).
    bool send_msg(MsgHead h, const Bytes& payload, bool frame_flag = false)
    {
        h.size = uint32_t(payload.size());
        Bytes out(kHeadLen);
        // Modes 0 and 1 have no envelope. The low two bits of the flags tell the receiver whether
        // the message is scrambled (2) or plain (0).
        if (l_.mode == 0 || l_.mode == 1) {
            h.flags = uint8_t((h.flags & 0xFC) | (l_.mode == 1 ? 2 : 0));
            h.encode(out.data());
            out.insert(out.end(), payload.begin(), payload.end());
            if (l_.mode == 1) {
                // The first two bytes stay clear, since a receiver needs the flag bits and the
                // extension length from byte 0 before it can unscramble the rest. Head and payload
                // are scrambled in separate calls, and read_msg() undoes them the same way.
                scramble(out.data() + 2, 14 + h.ext_len());
                scramble(out.data() + kHeadLen, payload.size());
            }
            return write(out);
        }
        h.flags = uint8_t((h.flags & 0xFC) | 2);
        Bytes inner(kHeadLen);
        h.encode(inner.data());
        inner.insert(inner.end(), payload.begin(), payload.end());
        // The counter is reached through a pointer and shared with send_unit(), so replies and
        // media envelopes on this link take their numbers from one sequence.
        const uint32_t seq = ++*l_.env_seq;
        MsgHead env;
        env.type = kEnvelopeType;
        env.seq = seq;
        if (l_.mode == 2) {
            Bytes body(kOfbBlockLen, 0);
            put_u32(body.data(), kOfbBlockLen);
            put_u32(body.data() + 4, seq);
            // The digest covers the first 8 bytes, the block from byte 144 on and the inner
            // message. Bytes 8 to 143 stay out because the digest itself is written there as 40
            // hex digits. It must be taken before the encryption, which then runs over block and
            // message in one pass.
            Bytes dig(body.begin(), body.begin() + 8);
            append(dig, body.data() + 144, body.size() - 144);
            append(dig, inner.data(), inner.size());
            std::string hex = hex_upper(sha1(dig).data(), 20);
            std::memcpy(body.data() + 8, hex.data(), hex.size());
            body.insert(body.end(), inner.begin(), inner.end());
            aes128_ofb(l_.key.data(), l_.iv.data(), body.data(), body.size());
            env.size = uint32_t(body.size());
            env.encode(out.data());
            out.insert(out.end(), body.begin(), body.end());
            return write(out);
        }
        // In the remaining modes the block travels in the clear and only the inner message is
        // encrypted. Byte 8 holds the length of the encrypted part, including the kGcmExtra bytes
        // that encryption adds.
        Bytes block(kV1BlockLen, 0);
        put_u32(block.data(), kV1BlockLen);
        put_u32(block.data() + 4, seq);
        put_u32(block.data() + 8, uint32_t(inner.size() + kGcmExtra));
        std::memcpy(block.data() + 16, "TEDDV1  ", 8);
        put_u32(block.data() + 24, 4);
        block[28] = frame_flag ? 1 : 0;
        // The envelope head and the block are authenticated along with the data, so both must be
        // final, size included, before gcm_encrypt() runs. A field changed afterwards would make
        // the receiver's check fail.
        env.size = uint32_t(kV1BlockLen + inner.size() + kGcmExtra);
        env.encode(out.data());
        Bytes enc = gcm_encrypt(l_.key, inner.data(), inner.size(), {{out.data(), kHeadLen}, {block.data(), block.size()}});
        out.insert(out.end(), block.begin(), block.end());
        out.insert(out.end(), enc.begin(), enc.end());
        return write(out);
    }

    // A media unit: a frame (kind 0) or a mark of the given kind.
    bool send_unit(int kind, const Bytes* frame)
    {
        // In V1 a unit is an inner message whose type is the kind, so frames and marks share one
        // form. `frame_seq_` numbers the units, apart from the envelope's own sequence.
        if (v1()) {
            Bytes inner(kHeadLen);
            MsgHead ih;
            ih.type = uint16_t(kind);
            ih.size = frame ? uint32_t(frame->size()) : 0;
            ih.seq = ++frame_seq_;
            ih.encode(inner.data());
            if (frame)
                inner.insert(inner.end(), frame->begin(), frame->end());
            Bytes block(kV1BlockLen, 0);
            const uint32_t seq = ++*l_.env_seq;
            put_u32(block.data(), kV1BlockLen);
            put_u32(block.data() + 4, seq);
            std::memcpy(block.data() + 16, "TEDDV1  ", 8);
            put_u32(block.data() + 24, 4);
            // Without encryption the length at byte 8 of the block stays 0, the same sign by which
            // read_msg() knows a plain inner message.
            const bool enc = l_.v1_encrypted;
            MsgHead env;
            env.type = kEnvelopeType;
            env.seq = seq;
            env.size = uint32_t(kV1BlockLen + inner.size() + (enc ? kGcmExtra : 0));
            Bytes out(kHeadLen);
            env.encode(out.data());
            if (enc) {
                put_u32(block.data() + 8, uint32_t(inner.size() + kGcmExtra));
                Bytes e = gcm_encrypt(l_.key, inner.data(), inner.size(), {{out.data(), kHeadLen}, {block.data(), block.size()}});
                out.insert(out.end(), block.begin(), block.end());
                out.insert(out.end(), e.begin(), e.end());
            } else {
                out.insert(out.end(), block.begin(), block.end());
                out.insert(out.end(), inner.begin(), inner.end());
            }
            return write(out);
        }
        if (!frame || kind != 0) {
            // A mark, with the bytes it carries (picture information).
            const size_t n = frame ? std::min<size_t>(frame->size(), 8192) : 0;
            // A mark is a single pack: its kind at byte 1, a pack count of 1 and its length at
            // byte 10. Data beyond 8192 bytes is cut off.
            Bytes out(12, 0);
            out[1] = uint8_t(kind);
            put_u16(out.data() + 2, 1);
            put_u16(out.data() + 10, uint16_t(n));
            if (n)
                out.insert(out.end(), frame->begin(), frame->begin() + long(n));
            return write(out);
        }
        // Packs of at most 1400 frame bytes behind a 12-byte pack head.
        const size_t total = frame->size();
        // Rounds up: 3000 bytes give (3000 + 1399) / 1400 = 3 packs, of 1400, 1400 and 200 bytes.
        // Each pack head repeats the pack count and the frame's number, read from byte 8 of the
        // frame, and carries its own index and size.
        const size_t num = (total + 1399) / 1400;
        Bytes out;
        out.reserve(total + num * 12);
        for (size_t i = 0; i < num; ++i) {
            const size_t off = i * 1400, n = std::min<size_t>(1400, total - off);
            uint8_t ph[12] = {};
            put_u16(ph + 2, uint16_t(num));
            put_u32(ph + 4, get_u32(frame->data() + 8));
            put_u16(ph + 8, uint16_t(i));
            put_u16(ph + 10, uint16_t(n));
            out.insert(out.end(), ph, ph + 12);
            out.insert(out.end(), frame->begin() + long(off), frame->begin() + long(off + n));
        }
        // The packs go out as one write, so nothing else sent on this socket can land between two
        // packs of a frame.
        return write(out);
    }

    // The next message from the client, opened from its envelope.
    bool read_msg(MsgHead& h, Bytes& payload, Bytes* raw_out = nullptr)
    {
        // The head comes first, as the low bits of byte 0 say whether the message is scrambled and
        // its other bits give the length of an extension, 0 to 252 bytes in steps of 4.
        Bytes raw(kHeadLen);
        if (!net::read_exact(l_.fd, raw.data(), kHeadLen))
            return false;
        const size_t ext = raw[0] & 0xFC;
        raw.resize(kHeadLen + ext);
        if (ext && !net::read_exact(l_.fd, raw.data() + kHeadLen, ext))
            return false;
        // `raw` keeps the head just as it was received, because GCM authenticates those exact
        // bytes; only the copy is unscrambled.
        Bytes plain = raw;
        const bool scrambled = (raw[0] & 3) == 2 && l_.mode < 2;
        if (scrambled)
            unscramble(plain.data() + 2, 14 + ext);
        h = MsgHead::decode(plain.data());
        // Checked before the buffer is sized, so a wild length in the head ends the connection
        // instead of asking for that much memory.
        if (h.size > kMaxMsgSize)
            return false;
        payload.assign(h.size, 0);
        if (h.size && !net::read_exact(l_.fd, payload.data(), h.size))
            return false;
        if (scrambled)
            unscramble(payload.data(), payload.size());
        if (raw_out)
            *raw_out = raw;
        // Even in an enveloped mode a message of another type is passed on as it stands, with its
        // own head and payload.
        if (h.type != kEnvelopeType || l_.mode < 2)
            return true;
        Bytes inner;
        if (l_.mode == 2) {
            aes128_ofb(l_.key.data(), l_.iv.data(), payload.data(), payload.size());
            // The first decrypted word is the block's length. It must cover at least 144 bytes,
            // lie within the payload and leave room for an inner head; a wrong key will normally
            // fail here.
            const uint32_t L = payload.size() >= 4 ? get_u32(payload.data()) : 0;
            if (L < 144 || L > payload.size() || payload.size() - L < kHeadLen)
                return false;
            inner.assign(payload.begin() + L, payload.end());
        } else {
            // This minimum also keeps the subtraction of kV1BlockLen below from wrapping round.
            if (payload.size() < kV1BlockLen + kHeadLen)
                return false;
            // Length 0 means the inner message follows in plain form. Any other value must exceed
            // what encryption adds and fit in the bytes received; a failed authentication ends the
            // connection like a read error.
            const uint32_t enc = get_u32(payload.data() + 8);
            if (enc == 0) {
                inner.assign(payload.begin() + kV1BlockLen, payload.end());
            } else {
                if (enc <= kGcmExtra || enc > payload.size() - kV1BlockLen)
                    return false;
                if (!gcm_decrypt(l_.key, payload.data() + kV1BlockLen, enc,
                                 {{raw.data(), kHeadLen}, {payload.data(), kV1BlockLen}}, inner))
                    return false;
                last_encrypted_ = true;
            }
        }
        if (inner.size() < kHeadLen)
            return false;
        h = MsgHead::decode(inner.data());
        // The inner head has its own extension and size. They are checked against the bytes really
        // there, and anything after the payload is dropped.
        const size_t off = kHeadLen + h.ext_len();
        if (off + h.size > inner.size())
            return false;
        payload.assign(inner.begin() + long(off), inner.begin() + long(off + h.size));
        return true;
    }

    // Talk audio: a frame from packs, or a V1 frame; `keepalive` for a
    // keep-alive (pack type 6 or V1 message type 6).
    bool read_audio(Bytes& frame, bool& keepalive)
    {
        // Returns for either a whole frame or a keep-alive, and `frame` is set only in the first
        // case, so callers must look at `keepalive` first.
        keepalive = false;
        if (v1()) {
            MsgHead h;
            Bytes p;
            // Cleared before each read, so last_encrypted() speaks of the message just read and
            // not of an earlier one.
            last_encrypted_ = false;
            if (!read_msg(h, p))
                return false;
            if (h.type == 6) {
                keepalive = true;
                return true;
            }
            frame = std::move(p);
            return true;
        }
        for (;;) {
            uint8_t ph[12];
            if (!net::read_exact(l_.fd, ph, 12))
                return false;
            const size_t ext = ph[0] & 0xFC;
            Bytes skip(ext);
            if (ext && !net::read_exact(l_.fd, skip.data(), ext))
                return false;
            // The pack's data is read before its type is looked at, so the stream stays aligned on
            // the next pack head even when a keep-alive carries bytes.
            const uint16_t size = get_u16(ph + 10);
            Bytes data(size);
            if (size && !net::read_exact(l_.fd, data.data(), size))
                return false;
            if (ph[1] == 6) {
                // A keep-alive between two packs leaves `pending_` alone; being a member, it lets
                // the next call go on with the half-built frame.
                keepalive = true;
                return true;
            }
            const uint16_t num = get_u16(ph + 2), no = get_u16(ph + 8);
            // Pack 0 starts a frame afresh, which throws away one that never got its last pack. A
            // frame is complete at the pack whose index plus one equals the count: index 2 of 3.
            if (no == 0)
                pending_.clear();
            pending_.insert(pending_.end(), data.begin(), data.end());
            if (num && no + 1 == num) {
                frame = std::move(pending_);
                // A moved-from vector has no guaranteed content, so it is emptied explicitly
                // before the next frame.
                pending_.clear();
                return true;
            }
        }
    }
    bool last_encrypted() const { return last_encrypted_; }

private:
    // The lock is held for the whole message, through the sleeps too, so another sender on this
    // socket must wait and cannot break into it. If both faults are armed, this write trickles and
    // the pause waits for the next one.
    bool write(const Bytes& b)
    {
        std::lock_guard<std::mutex> lk(*l_.send_mu);
        if (trickle_bytes_ > 0 && b.size() > 1) {
            // A slow link: the first bytes one by one, every one in time.
            const size_t n = std::min(size_t(trickle_bytes_), b.size() - 1);
            const int ms = trickle_ms_;
            // Disarmed before sending, so the fault hits one write even if that write fails.
            trickle_bytes_ = 0;
            for (size_t i = 0; i < n; ++i) {
                if (!net::write_all(l_.fd, b.data() + i, 1))
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            }
            return net::write_all(l_.fd, b.data() + n, b.size() - n);
        }
        if (pause_ms_ > 0 && b.size() > 1) {
            // A recorder that stalls in the middle of a message, then goes on.
            const size_t half = b.size() / 2;
            const int ms = pause_ms_;
            pause_ms_ = 0;
            if (!net::write_all(l_.fd, b.data(), half))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return net::write_all(l_.fd, b.data() + half, b.size() - half);
        }
        return net::write_all(l_.fd, b.data(), b.size());
    }

public:
    // The next unit sent stops halfway for `ms` before the rest follows.
    void pause_next_unit(int ms) { pause_ms_ = ms; }
    // The next unit sent begins with `bytes` bytes one at a time, `ms` apart.
    void trickle_next_unit(int bytes, int ms)
    {
        trickle_bytes_ = bytes;
        trickle_ms_ = ms;
    }

private:
    PrivateLink l_;
    int pause_ms_ = 0;
    int trickle_bytes_ = 0, trickle_ms_ = 0;
    uint32_t frame_seq_ = 0;
    Bytes pending_;
    bool last_encrypted_ = false;
};

// Describes a sent unit for the session record. The digest covers only the body behind the 40-byte
// head. A null or short frame leaves just the mark set, and the log in serve_private_media()
// counts units with a `kind` as frames.
MediaSentUnit unit_of(const Bytes* f, int mark)
{
    MediaSentUnit u;
    u.mark = mark;
    if (f && f->size() >= 40) {
        u.kind = char((*f)[4]);
        u.number = int32_t(get_u32(f->data() + 8));
        u.time_us = frame_time(*f);
        u.length = uint32_t(f->size() - 40);
        u.digest = payload_digest(f->data() + 40, f->size() - 40);
    }
    return u;
}

// Frames of a range: all of them from the key frame the begin needs, key
// frames with skips (speed 1..9), or key frames backwards (speed < 0).
std::vector<size_t> pick(const std::vector<Bytes>& fr, uint64_t start, uint64_t end, int speed)
{
    std::vector<size_t> out;
    // The frames must be in time order, as both directions stop at the first one outside the
    // range.
    if (speed >= 0) {
        size_t first = 0;
        while (first < fr.size() && frame_time(fr[first]) < start)
            ++first;
        if (first == fr.size() || frame_time(fr[first]) > end)
            return out;
        while (first > 0 && !is_key(fr[first]))
            --first;
        int keys = 0;
        // With a speed, key frames are counted and every speed-th one kept: speed 3 takes the
        // first, fourth and seventh. Speed 1 keeps all key frames, which is how key-frame mode
        // uses it.
        for (size_t i = first; i < fr.size() && frame_time(fr[i]) <= end; ++i) {
            if (speed == 0)
                out.push_back(i);
            else if (is_key(fr[i]) && keys++ % speed == 0)
                out.push_back(i);
        }
        return out;
    }
    // Backwards the newest key frame comes first. With key frames at 10, 20, 30 and 40, a range of
    // 15 to 40 and speed -2, the result is 40 and 20; the one at 10 ends the loop.
    int keys = 0;
    for (size_t i = fr.size(); i-- > 0;) {
        const uint64_t t = frame_time(fr[i]);
        if (t > end || !is_key(fr[i]))
            continue;
        if (t < start)
            break;
        if (keys++ % (-speed) == 0)
            out.push_back(i);
    }
    return out;
}

// Turns the speed code of a message into the factor pick() takes: 1 to 9 stay forward factors, 20
// to 26 become -1 to -7 (code 22 gives -3), and any other code means normal play.
int speed_of(int code)
{
    if (code >= 1 && code <= 9)
        return code;
    if (code >= 20 && code <= 26)
        return -(code - 19);
    return 0;
}

// Ties a connection to its record in the shared list. Its methods take the shared lock themselves,
// so they must not be called with that lock held. The *_now() questions are asked after a frame
// has gone out, and a frame count of 0 in the faults turns that fault off.
class Session {
public:
    Session(Link& link, MediaSessions::Impl& d, size_t index) : link_(link), d_(d), index_(index) {}
    void sent(const Bytes* f, int mark)
    {
        // The digest is worked out before the lock is taken, so other connections do not wait for
        // it.
        MediaSentUnit u = unit_of(f, mark);
        d_.record([&] { d_.sessions[index_].sent.push_back(u); });
    }
    template <class F> void update(F&& f)
    {
        d_.record([&] { f(d_.sessions[index_]); });
    }
    bool drop_now(int frames_sent)
    {
        std::lock_guard<std::mutex> lk(d_.mu);
        // With a count of 5 the drop comes once the fifth frame is out. The test is >= and not ==,
        // so a fault set in the middle of a stream still fires at the next frame.
        if (d_.faults.drop_after_frames && (!d_.dropped || d_.faults.drop_every_time) &&
            frames_sent >= d_.faults.drop_after_frames) {
            d_.dropped = true;
            d_.sessions[index_].closed_by_fault = true;
            return true;
        }
        return false;
    }
    // Milliseconds the next frame pauses in its middle (once), else 0.
    int pause_now(int frames_sent)
    {
        std::lock_guard<std::mutex> lk(d_.mu);
        if (d_.faults.pause_mid_frame_after_frames && !d_.paused &&
            frames_sent >= d_.faults.pause_mid_frame_after_frames) {
            d_.paused = true;
            d_.sessions[index_].paused_by_fault = true;
            return d_.faults.pause_mid_frame_ms;
        }
        return 0;
    }
    // Whether the next unit trickles in (once): its bytes and their gap.
    bool trickle_now(int frames_sent, int& bytes, int& ms)
    {
        std::lock_guard<std::mutex> lk(d_.mu);
        if (d_.faults.trickle_after_frames && !d_.trickled && frames_sent >= d_.faults.trickle_after_frames) {
            d_.trickled = true;
            d_.sessions[index_].trickled_by_fault = true;
            bytes = d_.faults.trickle_bytes;
            ms = d_.faults.trickle_ms;
            return true;
        }
        return false;
    }
    // Works like drop_now(), but the caller keeps the socket open and simply falls silent.
    bool stall_now(int frames_sent)
    {
        std::lock_guard<std::mutex> lk(d_.mu);
        if (d_.faults.stall_after_frames && (!d_.stalled || d_.faults.stall_every_time) &&
            frames_sent >= d_.faults.stall_after_frames) {
            d_.stalled = true;
            d_.sessions[index_].stalled_by_fault = true;
            return true;
        }
        return false;
    }
    bool never_ends()
    {
        std::lock_guard<std::mutex> lk(d_.mu);
        return d_.faults.download_never_ends;
    }
    Link& link_;
    MediaSessions::Impl& d_;
    size_t index_;
};

// Serves one playback with two threads: a sender that paces and sends frames, and this thread,
// which reads the client's commands and changes what the sender does next. The local `mu` guards
// the variables they share. The sender takes the shared state's lock while holding `mu`, so nobody
// may take the two in the opposite order.
void serve_playback(Link& link, Session& s, const MsgHead& open, const Bytes& p, int channel,
                    const std::string& log_name)
{
    const bool key_mode = open.type == kKeyPlayOpen;
    // `held` owns the frame list that `frames` refers to and must live until the sender has been
    // joined.
    const auto held = link.l().recordings->shared_frames(channel);
    const std::vector<Bytes>& frames = *held;
    std::mutex mu;
    std::condition_variable cv;
    // Key-frame mode has no flow control: its key frames just flow.
    bool want = key_mode, ack = false, started = false;
    int owed = 0; // frames still sent after a hold (already on their way)
    int speed = 0;
    // The added 999999 takes in the whole last second: an end of 10:00:05 includes frames up to
    // 10:00:05.999999. The caller has checked that the payload has at least 68 bytes.
    uint64_t begin = get_datetime_us(p.data() + 12), end = get_datetime_us(p.data() + 20) + 999999;
    std::vector<size_t> picks = pick(frames, begin, end, key_mode ? 1 : 0);
    size_t k = 0;
    bool done = false;
    const bool real_time = link.l().real_time;
    int end_generation;
    bool undecodable;
    {
        std::lock_guard<std::mutex> lk(s.d_.mu);
        end_generation = s.d_.end_generation;
        undecodable = s.d_.faults.undecodable_playback_channels.count(channel) > 0;
    }
    // Asked to end at once (end_playbacks): the rest of the file is skipped.
    auto ended_on_demand = [&] {
        std::lock_guard<std::mutex> lk(s.d_.mu);
        return s.d_.end_generation != end_generation;
    };
    std::thread sender([&] {
        int sent_frames = 0;
        bool end_sent = false, stalled = false, ended = false;
        uint64_t paced_from = 0;  // device time of the last frame sent (0: none yet)
        uint64_t pace_origin = 0; // device time the pace began at ...
        auto pace_start = std::chrono::steady_clock::now(); // ... and when
        int paced_speed = 0;
        std::unique_lock<std::mutex> lk(mu);
        // Nothing in the range: mark 2 says so at once. The lock is released for every send in
        // this thread, because a send may block while the reader needs the lock to take a command.
        if (picks.empty()) {
            lk.unlock();
            link.send_unit(2, nullptr);
            s.sent(nullptr, 2);
            lk.lock();
            end_sent = true;
        }
        while (!done && !link.l().stop->load()) {
            if (stalled) { // a stuck recorder: the socket stays, nothing comes
                // The waits end after 50 ms at the latest, because the device's stop flag is set
                // without a notify on this condition.
                cv.wait_for(lk, std::chrono::milliseconds(50), [&] { return done; });
                continue;
            }
            cv.wait_for(lk, std::chrono::milliseconds(50), [&] { return done || ack || ((want || owed > 0) && k < picks.size()) || (!end_sent && k >= picks.size()); });
            if (done)
                break;
            // Jumping to the end lets the normal path below send the end mark. `ended` makes this
            // happen once, so a client that seeks afterwards gets frames again.
            if (!ended && k < picks.size() && ended_on_demand()) {
                k = picks.size();
                ended = true;
            }
            // A new position is confirmed with mark 1 before any of its frames, so this test
            // stands ahead of the sending below. The new range also gets an end mark of its own
            // and a fresh pace.
            if (ack) {
                ack = false;
                end_sent = false;
                paced_from = 0;
                lk.unlock();
                bool ok = link.send_unit(1, nullptr);
                s.sent(nullptr, 1);
                if (!ok)
                    break;
                lk.lock();
                continue;
            }
            // Out of frames: mark 4 after a range that had some, mark 2 after a seek into an empty
            // one. The loop then goes on, since the client may still seek.
            if (k >= picks.size()) {
                if (!end_sent) {
                    end_sent = true;
                    lk.unlock();
                    link.send_unit(picks.empty() ? 2 : 4, nullptr);
                    s.sent(nullptr, picks.empty() ? 2 : 4);
                    lk.lock();
                }
                continue;
            }
            // On hold, only the owed frames still go out. With `frames_after_hold` at 3, a hold
            // lets three more pass and then the stream stands.
            if (!want && owed <= 0)
                continue;
            if (!want)
                --owed;
            // The frame is chosen and `k` advanced under the lock, then sent without it. A seek in
            // between replaces `picks` but not `frames`, so the reference stays good and this
            // frame goes out ahead of the seek's mark 1.
            const Bytes& f = frames[picks[k++]];
            started = true;
            const int pace_speed = speed;
            lk.unlock();
            if (real_time) {
                // The device time sent keeps at most two seconds ahead of
                // the time since the pace began (a recorder's read-ahead,
                // so the player has frames in hand); a gap between files or
                // a change of mode starts the pace again, faster and
                // backward modes divide the distance by their factor.
                const uint64_t t = frame_time(f);
                // Normal play has factor 1 and speed 3 factor 6, so 12 seconds of recording then
                // pass in 2. Backward speeds use the same factor, and the distances here are taken
                // as absolute values because the times are unsigned.
                const uint64_t factor = uint64_t(pace_speed > 0 ? 2 * pace_speed : pace_speed < 0 ? -2 * pace_speed : 1);
                const uint64_t step = paced_from > t ? paced_from - t : t - paced_from;
                if (paced_from == 0 || step / factor > 2000000 || pace_speed != paced_speed) {
                    pace_origin = t;
                    pace_start = std::chrono::steady_clock::now();
                    paced_speed = pace_speed;
                }
                const uint64_t ahead = pace_origin > t ? pace_origin - t : t - pace_origin;
                // At normal speed a frame 5 seconds after the origin leaves no sooner than 3
                // seconds after the pace began; those within the first two seconds leave at once.
                std::this_thread::sleep_until(pace_start + std::chrono::microseconds(ahead / factor) -
                                              std::chrono::seconds(2));
                paced_from = t;
            }
            Bytes junk;
            constexpr size_t kHeadLen = 40; // the frame head stays as it is
            if (undecodable && f.size() > kHeadLen) {
                // Bytes of 0x80 and above hold no start code: nothing for a decoder.
                junk = f;
                // The seed depends on the frame count alone, so the same stream gives the same
                // bytes on each run. The + 1 keeps the first seed off zero, where this xor-shift
                // generator would stay for good.
                uint32_t x = uint32_t(sent_frames) * 2654435761u + 1u;
                for (size_t i = kHeadLen; i < junk.size(); ++i) {
                    x ^= x << 13;
                    x ^= x >> 17;
                    x ^= x << 5;
                    junk[i] = uint8_t(0x80 | (x & 0x7F));
                }
            }
            // The bytes really sent are the ones recorded, so the digest in the session matches
            // what the client received.
            const Bytes& out = junk.empty() ? f : junk;
            const bool ok = link.send_unit(0, &out);
            if (ok)
                s.sent(&out, 0);
            ++sent_frames;
            // A recorder reads its disk: about a frame per millisecond.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Shutting the socket also makes the reader's read_msg() fail, so a send error or a
            // drop ends both threads.
            if (!ok || s.drop_now(sent_frames)) {
                net::shut(link.l().fd);
                break;
            }
            stalled = s.stall_now(sent_frames);
            // Pause and trickle are armed for the next write: a pause after 5 frames breaks the
            // sixth unit, which may also be a mark.
            if (const int ms = s.pause_now(sent_frames))
                link.pause_next_unit(ms);
            int tb = 0, tms = 0;
            if (s.trickle_now(sent_frames, tb, tms))
                link.trickle_next_unit(tb, tms);
            lk.lock();
        }
    });
    // Runs until the client leaves or the sender shuts the socket. Each message is recorded before
    // it is acted on, unknown types included.
    for (;;) {
        MsgHead h;
        Bytes q;
        if (!link.read_msg(h, q))
            break;
        s.update([&](MediaSession& m) {
            m.messages.emplace_back(h.type, h.sub);
            m.message_payloads.push_back(q);
        });
        int after_hold;
        {
            // The shared lock is released again before `mu` is taken. The sender locks them the
            // other way round, and holding both here could deadlock.
            std::lock_guard<std::mutex> fl(s.d_.mu);
            after_hold = s.d_.faults.frames_after_hold;
        }
        if (h.type == 124 && !log_name.empty())
            std::fprintf(stderr, "devsim %s: playback speed ch=%d code=%u\n", log_name.c_str(), channel,
                         unsigned(h.sub));
        std::lock_guard<std::mutex> lk(mu);
        if (h.type == 122) {
            // Frames are owed only when a running stream is put on hold, so a repeated hold
            // message grants no more.
            if (want && h.sub != 121)
                owed = after_hold;
            want = h.sub == 121;
        } else if (h.type == 123 || h.type == 405 || (h.type == 124 && q.size() >= 16)) {
            // A seek carries a new begin and end and starts over in the new list. Type 124 may
            // change the speed along with it; the other seeks keep the speed already set.
            begin = get_datetime_us(q.data());
            end = get_datetime_us(q.data() + 8) + 999999;
            if (h.type == 124)
                speed = speed_of(h.sub);
            picks = pick(frames, begin, end, key_mode ? 1 : speed);
            k = 0;
            ack = true;
            want = true; // the client asks for data from the new position
        } else if (h.type == 124) {
            speed = speed_of(h.sub);
            // From the frame the stream stands at, in the new mode.
            const uint64_t at = k < picks.size() ? frame_time(frames[picks[k]]) : begin;
            // Forward modes run from the present position to the end of the range, backward ones
            // from there down to its begin. Standing at 10:05 in a range of 10:00 to 10:10, code
            // 22 gives every third key frame from 10:05 back to 10:00.
            picks = speed < 0 ? pick(frames, begin, at, speed) : pick(frames, at, end, speed);
            k = 0;
            // Once frames have flowed, a plain change of speed brings no mark 1; the frames simply
            // go on in the new mode.
            if (!started)
                ack = true;
        }
        cv.notify_all();
    }
    {
        // Set under the lock, so the sender cannot test its condition, miss the change and then
        // sleep through the notify.
        std::lock_guard<std::mutex> lk(mu);
        done = true;
    }
    cv.notify_all();
    // The shutdown comes before the join, because the sender may be blocked in a write that only a
    // dead socket ends. The join must come before returning, as the thread uses this function's
    // locals.
    net::shut(link.l().fd);
    sender.join();
}

// Serves one talk: a second thread sends the device's side, a test tone or keep-alives, while this
// one records the audio and keep-alives that arrive. It ends when a read fails, through the
// client, close_talks() or a send path that finds the socket gone.
void serve_talk(Link& link, Session& s, MediaSessions::Impl& d, const MsgHead& open, int channel)
{
    const bool half = open.type == 142;
    const int fd = link.l().fd;
    std::atomic<bool> done{false};
    std::thread tone([&] {
        int32_t number = 0;
        auto next = std::chrono::steady_clock::now();
        while (!done && !link.l().stop->load()) {
            if (half) {
                // The half-duplex talk keeps the line alive and sends no audio.
                if (link.v1()) {
                    MsgHead kh;
                    kh.type = 6;
                    if (!link.send_msg(kh, {}))
                        break;
                } else {
                    uint8_t ph[12] = {};
                    ph[1] = 6;
                    // This pack bypasses Link's write, so it must take the send lock itself.
                    std::lock_guard<std::mutex> lk(*link.l().send_mu);
                    if (!net::write_all(link.l().fd, ph, 12))
                        break;
                }
                // One second between keep-alives, slept in 20 steps of 50 ms so the end of the
                // talk is noticed quickly and the join does not take long.
                for (int i = 0; i < 20 && !done; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            // 160 samples at 8000 per second are 20 ms of sound, the same step as the pacing
            // below. The sample index runs on over the frames, frame 2 starting at sample 320, so
            // the 1000 Hz tone has no jump between them.
            Bytes pcm(160);
            for (size_t i = 0; i < pcm.size(); ++i) {
                const double t = double(size_t(number) * 160 + i) / 8000.0;
                pcm[i] = alaw_of(int16_t(std::lrint(0.5 * 32767 * std::sin(2 * M_PI * 1000 * t))));
            }
            FrameInfo f;
            f.kind = 'A';
            f.codec = 1;
            f.channel = uint8_t(channel);
            f.number = number++;
            f.time_us = f.pts_us = uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count());
            Bytes fr = make_frame(f, pcm);
            // The sample rate and the samples per frame are written into the finished head; both
            // must agree with the tone and the 20 ms step.
            put_u32(fr.data() + 32, 8000);
            fr[36] = 1;
            fr[37] = 16;
            put_u16(fr.data() + 38, 160);
            if (!link.send_unit(0, &fr))
                break;
            s.sent(&fr, 0);
            // The next time is added up from the start instead of sleeping a fixed 20 ms, so the
            // cost of building and sending a frame does not pile up as drift.
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    });
    for (;;) {
        Bytes f;
        bool keep;
        if (!link.read_audio(f, keep))
            break;
        if (keep) {
            s.update([&](MediaSession& m) {
                ++m.keepalives_received;
                m.keepalive_times.push_back(std::chrono::steady_clock::now());
            });
            continue;
        }
        // Must be asked before the next read_audio(), which clears it. In the record the flag
        // stays true once one encrypted frame has come.
        const bool enc = link.last_encrypted();
        s.update([&](MediaSession& m) {
            m.audio_received.push_back(f);
            m.audio_was_encrypted = m.audio_was_encrypted || enc;
        });
    }
    done = true;
    // The channel is free once the line is down, not only after the tone
    // stops: a client may open the next talk at once.
    d.record([&] {
        // close_talks() may have freed the channel already and a new talk taken it, so the entry
        // is removed only if it still holds this talk's socket.
        auto it = d.talking.find(channel);
        if (it != d.talking.end() && it->second == fd)
            d.talking.erase(it);
    });
    net::shut(link.l().fd);
    tone.join();
}

// Answers a list of time ranges in order: a head of 12 or 24 bytes, then one entry per range. Each
// finished range is closed by mark 3, and the socket then stays until the client leaves. Frames
// come from the recordings, or stored pictures wrapped as frames for the picture form.
void serve_download(Link& link, Session& s, const MsgHead& open, const Bytes& p)
{
    if (p.size() < 12)
        return;
    const uint32_t head = get_u32(p.data());
    if (head != 12 && head != 24)
        return;
    const int channel = int(get_u32(p.data() + 8));
    const size_t entry = head == 24 && p[13] == 1 ? 48 : 28;
    const bool pictures = open.type == kPictureDownload;
    const auto held = link.l().recordings->shared_frames(channel);
    const std::vector<Bytes>& frames = *held;
    const auto pics = link.l().sessions->pictures(channel);
    int sent_frames = 0;
    // Only whole entries are served: with a 12-byte head and 28-byte entries, a payload of 68
    // bytes holds two ranges, and a shorter rest would be ignored.
    for (size_t off = head; off + entry <= p.size(); off += entry) {
        const uint64_t b = get_datetime_us(p.data() + off + 4), e = get_datetime_us(p.data() + off + 12) + 999999;
        if (pictures) {
            int32_t n = 0;
            for (const auto& pic : pics) {
                if (pic.first < b || pic.first > e)
                    continue;
                FrameInfo fi;
                fi.kind = 'I';
                fi.codec = 4;
                fi.channel = uint8_t(channel);
                // The numbers begin at 1 again for each range.
                fi.number = ++n;
                fi.time_us = fi.pts_us = pic.first;
                Bytes f = make_frame(fi, pic.second);
                if (!link.send_unit(0, &f))
                    return;
                s.sent(&f, 0);
            }
        } else {
            // Speed 0 takes all frames, beginning at the key frame the range needs, so a download
            // may start a little before the time asked for.
            for (size_t i : pick(frames, b, e, 0)) {
                if (link.l().stop->load() || !link.send_unit(0, &frames[i]))
                    return;
                s.sent(&frames[i], 0);
                // The count runs on over all ranges, so a fault after 100 frames may fall in the
                // second one.
                if (s.drop_now(++sent_frames)) {
                    net::shut(link.l().fd);
                    return;
                }
                int tb = 0, tms = 0;
                if (s.trickle_now(sent_frames, tb, tms))
                    link.trickle_next_unit(tb, tms);
                if (s.stall_now(sent_frames)) {
                    // Nothing more comes; the socket stays open until the client leaves.
                    MsgHead h;
                    Bytes q;
                    while (link.read_msg(h, q)) {
                    }
                    return;
                }
            }
        }
        // In place of mark 3 the client gets mark 1 about once a second, and no later range is
        // reached. The short sleeps let the device stop without waiting out the second.
        if (s.never_ends()) {
            while (!link.l().stop->load()) {
                for (int i = 0; i < 10 && !link.l().stop->load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!link.send_unit(1, nullptr))
                    return;
                s.sent(nullptr, 1);
            }
            return;
        }
        if (!link.send_unit(3, nullptr))
            return;
        s.sent(nullptr, 3);
    }
    // Hold the socket until the client leaves.
    MsgHead h;
    Bytes q;
    while (link.read_msg(h, q)) {
    }
}

// Sends the first stored picture of channel 0 followed by mark 3, or mark 2 alone when there is
// none, then holds the socket until the client leaves.
void serve_picture(Link& link, Session& s)
{
    const auto pics = link.l().sessions->pictures(0);
    if (!pics.empty()) {
        FrameInfo fi;
        fi.kind = 'I';
        fi.codec = 4;
        fi.number = 1;
        fi.time_us = fi.pts_us = pics.front().first;
        Bytes f = make_frame(fi, pics.front().second);
        if (!link.send_unit(0, &f))
            return;
        s.sent(&f, 0);
    }
    link.send_unit(pics.empty() ? 2 : 3, nullptr);
    s.sent(nullptr, pics.empty() ? 2 : 3);
    MsgHead h;
    Bytes q;
    while (link.read_msg(h, q)) {
    }
}

} // namespace

// The types accepted here must match the branches of serve_private_media(): its last branch reads
// the payload as a picture request, whatever the type.
bool is_private_media_open(uint16_t t)
{
    return t == kPlayOpen || t == kKeyPlayOpen || (t >= 141 && t <= 145) || t == kDownload || t == kPictureDownload ||
           t == kPicture || t == kThumbnails || t == kChannelThumbnails;
}

// Serves a media connection from its opening message to its end. It reads session word and
// channel, settles the result code, claims the channel for a talk, records the session, replies,
// and then hands over to the server for that type. It returns when that one is done, or right
// after a refusal.
void serve_private_media(PrivateLink pl, const MsgHead& open, const Bytes& payload)
{
    MediaSessions::Impl& d = pl.sessions->impl();
    Link link(pl);
    MediaFaults f;
    {
        std::lock_guard<std::mutex> lk(d.mu);
        // A copy, so all decisions about this open use one set of faults; the refusal counts and
        // `dropped` are still read from the shared state.
        f = d.faults;
    }
    // The session word sits first in playback and old-mode talk, second in
    // the other talk forms and downloads; picture requests carry it at 32.
    uint32_t word = 0;
    int channel = 0;
    bool well_formed = true;
    uint16_t code = 0;
    const uint16_t t = open.type;
    if (t == kPlayOpen || t == kKeyPlayOpen) {
        well_formed = payload.size() >= 68;
        if (well_formed) {
            word = get_u32(payload.data());
            channel = int(get_u32(payload.data() + 4));
        }
        code = f.playback_result;
        // A result for a single channel applies only when no general one is set.
        auto refused = f.playback_channel_results.find(channel);
        if (!code && refused != f.playback_channel_results.end())
            code = refused->second;
    } else if (t == 141) {
        well_formed = payload.size() >= 4;
        // This form names no channel, so the talk counts as one on channel 0 and is refused while
        // another holds that.
        word = well_formed ? get_u32(payload.data()) : 0;
        code = f.talk_result;
    } else if (t >= 142 && t <= 145) {
        well_formed = payload.size() >= 16;
        if (well_formed) {
            word = get_u32(payload.data() + 4);
            channel = int(get_u32(payload.data() + 8));
        }
        code = f.talk_result;
    } else if (t == kDownload || t == kPictureDownload) {
        well_formed = payload.size() >= 12;
        if (well_formed) {
            word = get_u32(payload.data() + 4);
            channel = int(get_u32(payload.data() + 8));
        }
        code = f.download_result;
        std::lock_guard<std::mutex> lk(d.mu);
        if (!code && d.dropped)
            code = f.download_result_after_drop;
    } else if (t == kThumbnails || t == kChannelThumbnails) {
        // The entries carry no session word.
        well_formed = !payload.empty() && payload.size() % (t == kThumbnails ? 48 : 56) == 0;
        std::lock_guard<std::mutex> lk(d.mu);
        // With `thumbnail_refusals` at 2 the first two requests are refused and the third is
        // served; 0 refuses every one. The picture requests below count the same way.
        if (f.thumbnail_result && (f.thumbnail_refusals == 0 || d.thumbnail_refused < f.thumbnail_refusals)) {
            code = f.thumbnail_result;
            ++d.thumbnail_refused;
        }
        word = 0;
    } else {
        well_formed = payload.size() >= 36;
        word = well_formed ? get_u32(payload.data() + 32) : 0;
        std::lock_guard<std::mutex> lk(d.mu);
        if (f.picture_result && (f.picture_refusals == 0 || d.picture_refused < f.picture_refusals)) {
            code = f.picture_result;
            ++d.picture_refused;
        }
    }
    // A payload of the wrong size gives 1 over any code set above. Next comes the code from the
    // faults, then 50 for an unknown session word; the busy channel is looked at last, so a
    // refused open never claims one.
    if (!well_formed)
        code = 1;
    else if (!code && t != kThumbnails && t != kChannelThumbnails && !pl.word_known(word))
        code = 50;
    const bool talk = t >= 141 && t <= 145;
    if (talk && code == 0) {
        // The look and the claim happen under one lock, so of two opens for the same channel at
        // once, one gets 20.
        std::lock_guard<std::mutex> lk(d.mu);
        if (d.talking.count(channel))
            code = 20;
        else
            d.talking[channel] = link.l().fd;
    }
    size_t index = 0;
    // Recorded before the reply goes out, refusals included, so a client that has its answer can
    // count on the session being listed.
    d.record([&] {
        MediaSession m;
        m.connection = pl.connection;
        m.open_type = t;
        m.open_payload = payload;
        m.result = code;
        m.wire_mode = pl.mode;
        m.v1 = pl.mode == 4;
        d.sessions.push_back(std::move(m));
        index = d.sessions.size() - 1;
    });
    MsgHead rh;
    rh.type = open.type;
    rh.sub = open.sub;
    rh.seq = open.seq;
    rh.ack = code;
    if (code != 0 && (t == kPlayOpen || t == kKeyPlayOpen) && !pl.log_name.empty())
        std::fprintf(stderr, "devsim %s: playback refused ch=%d code=%u\n", pl.log_name.c_str(), channel, unsigned(code));
    if (!link.send_msg(rh, {}, talk && f.talk_encrypt_frames) || code != 0) {
        // The claim is made before the reply, so if the reply cannot be sent the channel has to be
        // given back here, or it would stay busy.
        if (talk && code == 0)
            d.record([&] {
                auto it = d.talking.find(channel);
                if (it != d.talking.end() && it->second == link.l().fd)
                    d.talking.erase(it);
            });
        return;
    }
    Session s(link, d, index);
    if (t == kPlayOpen || t == kKeyPlayOpen) {
        if (!pl.log_name.empty())
            std::fprintf(stderr, "devsim %s: playback open ch=%d\n", pl.log_name.c_str(), channel);
        serve_playback(link, s, open, payload, channel, pl.log_name);
        if (!pl.log_name.empty()) {
            size_t frames = 0;
            {
                std::lock_guard<std::mutex> lk(d.mu);
                for (const MediaSentUnit& u : d.sessions[index].sent)
                    frames += u.kind != 0;
            }
            std::fprintf(stderr, "devsim %s: playback close ch=%d frames=%zu\n", pl.log_name.c_str(), channel, frames);
        }
    }
    else if (talk)
        serve_talk(link, s, d, open, channel);
    else if (t == kPicture)
        serve_picture(link, s);
    else if (t == kThumbnails || t == kChannelThumbnails) {
        std::vector<ThumbnailAnswer> answers;
        {
            std::lock_guard<std::mutex> lk(d.mu);
            answers = d.thumbnails;
        }
        // The callbacks refer to locals of this function and are good only while
        // serve_thumbnails() runs. `answers` is a copy, so the shared lock is not held during that
        // time.
        UnitLink ul;
        ul.unit = [&link](int kind, const Bytes& data) { return link.send_unit(kind, &data); };
        ul.hold = [&link] {
            MsgHead h;
            Bytes q;
            while (link.read_msg(h, q)) {
            }
        };
        ul.close = [&pl] { net::shut(pl.fd); };
        serve_thumbnails(ul, open, payload, answers);
    }
    else
        serve_download(link, s, open, payload);
}

} // namespace zt_devsim
