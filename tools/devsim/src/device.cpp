// The device side of the private protocol and of the stream protocol.
#include "zt_devsim/devsim.h"
#include "zt_devsim/face_scene.h"
#include "json_text.h"

#include "device_impl.h"
#include "http_tags.h"
#include "ai_alarm_impl.h"
#include "face_api_impl.h"
#include "features_io.h"
#include "private_handlers.h"
#include "wire_values.h"

#include <ctime>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <set>
#include <thread>

namespace zt_devsim {

// Plays a network device on sockets so that a client can be run against it. A connection enters
// through Impl::serve, which reads four bytes, takes off an optional relay prefix and hands the
// socket to the stream protocol, HTTP/TLS or the private protocol. The protocol loops record what
// they receive, ask for the current faults and shape their answers accordingly, while the public
// Device methods copy those records out, set faults and wait for progress. Impl::mu guards the
// shared records and settings, and conns_mu guards the list of live connections. The constructor
// wires the sub-objects before connections are accepted, and the destructor stops the threads in
// order.
const char* login_mode_name(LoginMode m)
{
    switch (m) {
    case LoginMode::Plain: return "plain";
    case LoginMode::Scrambled: return "scrambled";
    case LoginMode::SrpOfb: return "srp-ofb";
    case LoginMode::SrpGcm: return "srp-gcm";
    case LoginMode::Legacy: return "legacy";
    }
    // Reached for a value outside the enumerators; login_mode_from_name does not accept this text
    // back.
    return "?";
}

// Compares against login_mode_name, so the spelling lives in one place. A new mode must also join
// the list in this loop, or its name is reported as unknown. The match is exact and
// case-sensitive.
std::optional<LoginMode> login_mode_from_name(const std::string& n)
{
    for (LoginMode m : {LoginMode::Plain, LoginMode::Scrambled, LoginMode::SrpOfb, LoginMode::SrpGcm, LoginMode::Legacy})
        if (n == login_mode_name(m))
            return m;
    return std::nullopt;
}

namespace {

// Parses exactly n bytes, so the text needs no terminating zero. The error text is dropped and
// callers see just true or false. An array or a plain value can parse too, which is why callers
// that need members test isObject() as well.
bool json_parse(const uint8_t* p, size_t n, Json::Value& out)
{
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errs;
    return r->parse(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(p + n), &out, &errs);
}

// Wall-clock time since the epoch, used to stamp frames. It can jump when the system clock is set,
// so waits in this code use steady_clock instead.
uint64_t now_us()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count());
}

} // namespace

// Builds a frame from the configuration alone, used when no frames were loaded. With a gop of 25,
// numbers 0, 25 and 50 are key frames and the rest are P frames.
Bytes synthetic_frame(const DeviceConfig& c, int channel, int number, uint64_t time_us)
{
    FrameInfo f;
    // The test for gop <= 1 must come first: it makes each frame a key frame and also keeps a gop
    // of 0 away from the modulo.
    bool key = c.gop <= 1 || number % c.gop == 0;
    f.kind = key ? 'I' : 'P';
    f.codec = c.codec;
    f.channel = uint8_t(channel);
    f.number = number;
    f.time_us = time_us;
    f.pts_us = time_us;
    f.width = c.width;
    f.height = c.height;
    f.fps = uint8_t(c.fps);
    // One NAL unit behind a 4-byte start code; its bytes say which frame it is.
    Bytes payload = {0, 0, 0, 1, uint8_t(key ? 0x65 : 0x41)};
    // The filler has its top bit set, so it holds no zero byte and cannot imitate a start code. It
    // counts up from the frame number: frame 5 starts with 0x85, 0x86, 0x87.
    size_t n = key ? 3000 : 600;
    for (size_t i = 0; i < n; ++i)
        payload.push_back(uint8_t(0x80 | ((number + i) & 0x7F)));
    return make_frame(f, payload);
}

// ---------------------------------------------------------------------------

Bytes Device::Impl::Conn::build(MsgHead h, const Bytes& payload, int hostile_block)
{
    // The caller's size is overwritten here, so a header can be passed without one. Mode 0 sends
    // plain, 1 scrambles, 2 wraps the message in an AES-OFB envelope, and what is left falls
    // through to the GCM envelope. A nonzero hostile_block falsifies just the block length field
    // of an envelope.
    h.size = uint32_t(payload.size());
    Bytes out(kHeadLen);
    if (mode == 0 || mode == 1) {
        // The low two bits of the flags carry the mode and the upper six the extension length, so
        // the mask replaces one without touching the other.
        h.flags = uint8_t((h.flags & 0xFC) | (mode == 1 ? 2 : 0));
        h.encode(out.data());
        out.insert(out.end(), payload.begin(), payload.end());
        if (mode == 1) {
            // The first two bytes stay readable because read_message needs the flags byte to learn
            // the mode and the extension length. Header and payload are scrambled as two separate
            // runs, matching how read_message undoes them.
            scramble(out.data() + 2, 14 + h.ext_len());
            scramble(out.data() + kHeadLen, payload.size());
        }
        return out;
    }
    // Envelope: the inner message carries the "encrypted" mode bits.
    h.flags = uint8_t((h.flags & 0xFC) | 2);
    Bytes inner(kHeadLen);
    h.encode(inner.data());
    inner.insert(inner.end(), payload.begin(), payload.end());
    // The same sequence number goes into the outer header and into the block, at offset 4.
    uint32_t seq = ++env_seq;
    MsgHead env;
    env.type = kEnvelopeType;
    env.seq = seq;
    if (mode == 2) {
        Bytes body(kOfbBlockLen, 0);
        // Written before the digest is taken, so a falsified length still has a matching digest
        // and the client has to catch the length itself.
        put_u32(body.data(), hostile_block ? uint32_t(hostile_block) : kOfbBlockLen);
        put_u32(body.data() + 4, seq);
        // The digest covers the length and sequence words, the block from byte 144 on and the
        // whole inner message. Bytes 8 to 143 are left out because the digest itself is stored
        // there. serve_private checks incoming envelopes over the same ranges.
        Bytes dig(body.begin(), body.begin() + 8);
        dig.insert(dig.end(), body.begin() + 144, body.end());
        dig.insert(dig.end(), inner.begin(), inner.end());
        std::string hex = hex_upper(sha1(dig).data(), 20);
        // Forty hex characters fill bytes 8 to 47; the rest of the field stays zero and so ends
        // the text.
        std::memcpy(body.data() + 8, hex.data(), hex.size());
        body.insert(body.end(), inner.begin(), inner.end());
        // Encryption comes last and covers block and message in one run, digest included; a digest
        // written after this would go out in clear.
        aes128_ofb(key.data(), iv.data(), body.data(), body.size());
        env.size = uint32_t(body.size());
        env.encode(out.data());
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
    Bytes block(kV1BlockLen, 0);
    put_u32(block.data(), hostile_block ? uint32_t(hostile_block) : kV1BlockLen);
    put_u32(block.data() + 4, seq);
    // The length counts the ciphertext with its GCM overhead, not the inner message alone;
    // serve_private reads the field the same way.
    put_u32(block.data() + 8, uint32_t(inner.size() + kGcmExtra));
    std::memcpy(block.data() + 16, "TEDDV1  ", 8);
    put_u32(block.data() + 24, 4);
    // The size is worked out ahead of the encryption because the encoded outer header is part of
    // the authenticated data. Changing header or block after gcm_encrypt would make the client's
    // check fail.
    env.size = uint32_t(kV1BlockLen + inner.size() + kGcmExtra);
    env.encode(out.data());
    Bytes enc = gcm_encrypt(key, inner.data(), inner.size(), {{out.data(), kHeadLen}, {block.data(), block.size()}});
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), enc.begin(), enc.end());
    return out;
}

// Builds the device information in layers, later ones winning: fixed fields, account rights, the
// tail pattern, the configured overlay, the face bits and last the rewrite fault. A login_info
// fault replaces the whole block, and word is then not put in.
Bytes Device::Impl::info_block(uint32_t word) const
{
    // Copied under the lock but run after it is released, so the function may itself call
    // something that takes mu.
    std::function<void(Bytes&)> rewrite;
    {
        std::lock_guard<std::mutex> lk(mu);
        if (faults.login_info)
            return *faults.login_info;
        rewrite = faults.info_rewrite;
    }
    // The minimum of 512 bytes keeps the fixed offsets below in range, the highest being 500. A
    // smaller info_length is raised to 512.
    Bytes b(std::max<uint32_t>(cfg.info_length, 512), 0);
    // Device type word: kind in bits 40-43, the maker marker in its top two bytes.
    b[5] = uint8_t(cfg.device_kind & 0x0F);
    b[6] = wire::kMarker0;
    b[7] = wire::kMarker1;
    // Copying at most 31 bytes leaves a zero behind the text, since the block starts zeroed.
    // Longer names are cut; the MAC text has room for 35.
    std::memcpy(b.data() + 8, cfg.serial.data(), std::min<size_t>(cfg.serial.size(), 31));
    std::memcpy(b.data() + 48, cfg.name.data(), std::min<size_t>(cfg.name.size(), 31));
    std::memcpy(b.data() + 80, cfg.mac.data(), std::min<size_t>(cfg.mac.size(), 35));
    put_u32(b.data() + 160, word);
    b[166] = uint8_t(cfg.channels);
    put_u16(b.data() + 182, cfg.info_tail_length);
    b[245] = uint8_t(cfg.channels);
    b[282] = 1;
    b[500] = 0x02;
    if (cfg.smart_search)
        b[467] |= 0x10;
    // The account's settings rights ("UserSetRight"): audio is bit 9.
    put_u32(b.data() + 120, cfg.rights.audio ? 1u << 9 : 0);
    // The account's rights: masks at 124, flags at 140, extension words
    // from 288 (preview, playback, backup, PTZ in that order each time).
    const AccountRights::Kind* kinds[4] = {&cfg.rights.preview, &cfg.rights.playback, &cfg.rights.backup,
                                           &cfg.rights.ptz};
    // For playback, k is 1: its mask lands at 128, its flag at 141 and its eight extension words
    // at 320 to 351.
    for (int k = 0; k < 4; ++k) {
        put_u32(b.data() + 124 + 4 * k, kinds[k]->mask);
        b[140 + k] = kinds[k]->allowed ? 1 : 0;
        for (int w = 0; w < 8; ++w)
            put_u32(b.data() + 288 + 32 * k + 4 * w, kinds[k]->ext[size_t(w)]);
    }
    // The tail occupies the last info_tail_length bytes and overwrites fields already written
    // there. A length of zero, or one larger than the block, leaves the block as it is.
    if (cfg.info_tail_length && cfg.info_tail_length <= b.size()) {
        uint8_t* t = b.data() + b.size() - cfg.info_tail_length;
        // The pattern runs from 0xA0 to 0xBF and then repeats, so byte 33 of the tail is 0xA1.
        for (size_t i = 0; i < cfg.info_tail_length; ++i)
            t[i] = uint8_t(0xA0 + (i & 0x1F));
    }
    // The word at offset 160 is put back after the overlay, because it belongs to the call at hand
    // and not to the configuration.
    if (cfg.info_overlay) { cfg.info_overlay(b); put_u32(b.data() + 160, word); }
    // A face device: face alarms and face operations, bits 6 and 7 of the
    // first word of "ControlBitArray".
    if (cfg.face_api && b.size() > 552) {
        b[552] |= 0xC0;
        // Clears bit 7 alone: the device stops offering face operations but still announces face
        // alarms.
        if (face_ops_off)
            b[552] &= uint8_t(~0x80);
    }
    // Runs last so that it can change whatever came before, apart from the word at 160. It
    // receives the vector itself and must leave at least 164 bytes for that write.
    if (rewrite) { rewrite(b); put_u32(b.data() + 160, word); }
    return b;
}

Bytes Device::Impl::frame_at(int channel, uint64_t index, int number)
{
    {
        std::lock_guard<std::mutex> lk(mu);
        if (!frames.empty()) {
            // Loaded frames repeat in a circle: with three of them, index 7 gives frame 1. The
            // frame is copied under the lock, so set_frames may replace the list while streams
            // run.
            Bytes fr = frames[index % frames.size()];
            // The time stamp is eight bytes at offset 16, hence the minimum of 24; a shorter frame
            // goes out unstamped.
            if (cfg.stamp_frames && fr.size() >= 24)
                put_u64(fr.data() + 16, now_us());
            return fr;
        }
    }
    return synthetic_frame(cfg, channel, number, now_us());
}

// Runs one connection from its first byte to its end. The Conn lives on this stack frame and is
// shared by pointer through conns, so it has to be taken out of the set before the function
// returns.
void Device::Impl::serve(int fd, int id)
{
    Conn c;
    c.fd = fd;
    c.id = id;
    c.dev = this;
    {
        std::lock_guard<std::mutex> lk(conns_mu);
        conns.insert(&c);
    }
    uint8_t first[4];
    std::string relay;
    bool ok = net::read_exact(fd, first, 4);
    if (ok && std::memcmp(first, "ZTP2", 4) == 0) {
        // Relay prefix: "ZTP2PMSG", u32 length, tag with its terminating zero.
        uint8_t rest[8];
        ok = net::read_exact(fd, rest, 8) && std::memcmp(rest, "PMSG", 4) == 0;
        // n stays 0 once a read has failed, so the buffer below is empty and the remaining steps
        // are skipped through ok.
        uint32_t n = ok ? get_u32(rest + 4) : 0;
        // The length comes from the peer and is checked before the buffer is allocated.
        ok = ok && n <= 4096;
        Bytes tag(n);
        ok = ok && net::read_exact(fd, tag.data(), n);
        if (ok) {
            relay = text_field(tag, 0, n);
            // The four bytes read at the start belonged to the prefix. The real protocol begins
            // after the tag, so its first four bytes are fetched for the choice below.
            ok = net::read_exact(fd, first, 4);
        }
    } else if (ok && cfg.relayed_only) {
        // A device that is reachable through the relay alone counts a direct connection and drops
        // it without an answer.
        record([&] { ++unprefixed; });
        ok = false;
    }
    if (ok) {
        // The chosen handler is given the four bytes already taken off the socket, as it cannot
        // read them again.
        if (std::memcmp(first, "MPTg", 4) == 0) {
            serve_stream(c, first, relay);
        } else if (is_http_start(first, 4) || is_tls_start(first, 4)) {
            http->serve(fd, id, first, 4);
        } else {
            // A stream connection keeps its tag in its StreamRecord; a private one has no such
            // record, so the tag goes into a list of its own.
            if (!relay.empty())
                record([&] { relay_tags.push_back(relay); });
            serve_private(c, first);
            live->close_udp_of(c.id);
        }
    }
    // The media thread may be sending or waiting for a flow request. Setting the flag, shutting
    // the socket and notifying comes before the join, or the join could wait for a thread that has
    // no reason to end.
    c.stop = true;
    net::shut(fd);
    c.flow_cv.notify_all();
    if (c.media.joinable())
        c.media.join();
    // Taken after the join. push_report holds this mutex while it uses the pointers, so after the
    // erase no push can reach the Conn that is about to go.
    std::lock_guard<std::mutex> lk(conns_mu);
    conns.erase(&c);
}

// ---------------------------------------------------------------------------
// Private protocol

namespace {

// Reads one message; `first` holds its first four bytes when given.
bool read_message(int fd, const uint8_t* first, MsgHead& h, Bytes& raw_head, Bytes& payload)
{
    raw_head.assign(kHeadLen, 0);
    size_t have = 0;
    if (first) {
        std::memcpy(raw_head.data(), first, 4);
        have = 4;
    }
    // When four bytes were read by serve, only the rest of the header is still on the socket.
    if (!net::read_exact(fd, raw_head.data() + have, kHeadLen - have))
        return false;
    // The extension length sits in the upper six bits of the first byte, in steps of four: 0x08
    // means 8 bytes, and 252 is the largest. That byte is not scrambled, so it can be used at
    // once.
    size_t ext = raw_head[0] & 0xFC;
    raw_head.resize(kHeadLen + ext);
    if (ext && !net::read_exact(fd, raw_head.data() + kHeadLen, ext))
        return false;
    Bytes plain = raw_head;
    bool scrambled = (raw_head[0] & 3) == 2;
    if (scrambled)
        unscramble(plain.data() + 2, 14 + ext);
    h = MsgHead::decode(plain.data());
    // Checked before the payload buffer is allocated; a size equal to kMaxMsgSize still passes.
    if (h.size > kMaxMsgSize)
        return false;
    payload.assign(h.size, 0);
    if (h.size && !net::read_exact(fd, payload.data(), h.size))
        return false;
    if (scrambled) {
        unscramble(payload.data(), payload.size());
        // The caller gets the readable header. Its first byte was never scrambled, so the mode can
        // still be taken from it.
        raw_head = plain;
    }
    return true;
}

} // namespace

// Reads messages until a read, a check or a send fails, or a handler asks to close. A message is
// unwrapped if it came in an envelope, recorded, offered to the built-in handlers and, if they
// leave it, to the request handler.
void Device::Impl::serve_private(Conn& c, const uint8_t first[4])
{
    const bool srp_device = cfg.login == LoginMode::SrpOfb || cfg.login == LoginMode::SrpGcm;
    const int device_mode = cfg.login == LoginMode::SrpOfb ? 2 : cfg.login == LoginMode::SrpGcm ? 4
                          : cfg.login == LoginMode::Scrambled ? 1 : 0;
    // Without SRP the mode is fixed from the start. With SRP it is left alone here, and the
    // envelope branch below waits for srp_done.
    if (!srp_device)
        c.mode = device_mode;
    FeatureConnectionGuard feature_guard(features->impl(), c.id);
    // serve has already read the first four bytes; they count for the first message and are
    // cleared after it.
    const uint8_t* pending = first;
    for (;;) {
        MsgHead h;
        Bytes raw, payload;
        if (!read_message(c.fd, pending, h, raw, payload))
            return;
        pending = nullptr;
        Message m;
        m.connection = c.id;
        // A first guess from the outer header: scrambled or plain. An unwrapped envelope replaces
        // it with 2 or 4.
        m.wire_mode = (raw[0] & 3) == 2 ? 1 : 0;
        // Until SRP has finished there is no key to unwrap with, so an envelope arriving earlier
        // is treated as an ordinary message of that type.
        if (h.type == kEnvelopeType && (c.mode == 2 || c.mode == 4) && c.srp_done) {
            Bytes inner;
            if (c.mode == 2) {
                aes128_ofb(c.key.data(), c.iv.data(), payload.data(), payload.size());
                uint32_t L = payload.size() >= 4 ? get_u32(payload.data()) : 0;
                // 144 is where the digest field ends, so a block cannot be shorter. L is compared
                // with the size before the subtraction, which would wrap round otherwise. A
                // payload under four bytes gives L = 0 and ends here.
                if (L < 144 || L > payload.size() || payload.size() - L < kHeadLen)
                    return;
                MsgHead ih = MsgHead::decode(payload.data() + L);
                // The inner header states its own length, which may be less than what follows the
                // block. Surplus bytes are ignored and are not covered by the digest.
                size_t inner_len = kHeadLen + ih.ext_len() + ih.size;
                if (inner_len > payload.size() - L)
                    return;
                Bytes dig(payload.begin(), payload.begin() + 8);
                dig.insert(dig.end(), payload.begin() + 144, payload.begin() + L);
                dig.insert(dig.end(), payload.begin() + L, payload.begin() + L + inner_len);
                std::string want = hex_upper(sha1(dig).data(), 20);
                // The comparison is with uppercase hex text, so a lowercase digest is refused and
                // the connection ends.
                if (text_field(payload, 8, 136) != want)
                    return;
                inner.assign(payload.begin() + L, payload.begin() + L + inner_len);
            } else {
                if (payload.size() < kV1BlockLen + 1)
                    return;
                uint32_t enc = get_u32(payload.data() + 8);
                // A length no larger than the GCM overhead would hold no message, and one beyond
                // the received bytes would read past the payload.
                if (enc <= kGcmExtra || enc > payload.size() - kV1BlockLen)
                    return;
                // The outer header and the block travel in clear but are authenticated, so a
                // change to either fails the decryption. raw therefore has to hold the header as
                // it arrived.
                if (!gcm_decrypt(c.key, payload.data() + kV1BlockLen, enc,
                                 {{raw.data(), raw.size()}, {payload.data(), kV1BlockLen}}, inner))
                    return;
                if (inner.size() < kHeadLen)
                    return;
            }
            // From here h is the inner header. The reply echoes its type, sub-type and sequence
            // number, not those of the envelope.
            h = MsgHead::decode(inner.data());
            size_t off = kHeadLen + h.ext_len();
            if (off + h.size > inner.size())
                return;
            payload.assign(inner.begin() + off, inner.begin() + off + h.size);
            m.wire_mode = c.mode;
        }
        // The first message may end in the 272-byte trailer ("TEDD", 7).
        if (payload.size() >= kTrailerLen) {
            const uint8_t* t = payload.data() + payload.size() - kTrailerLen;
            if (get_u32(t) == kTrailerLen && std::memcmp(t + 4, "TEDD", 4) == 0 && get_u32(t + 8) == 7) {
                m.trailer = true;
                // Cut off before the payload is copied into the record, so handlers see the
                // message without the trailer. m.size below still holds the length from the
                // header, with the trailer counted in.
                payload.resize(payload.size() - kTrailerLen);
            }
        }
        m.flags = h.flags; m.ack = h.ack; m.type = h.type; m.sub = h.sub; m.size = h.size; m.seq = h.seq;
        m.payload = payload;
        // Recorded before the answer goes out, so a client that has its reply can count on the
        // message being listed.
        record([&] { messages.push_back(m); });

        MsgHead rh;
        rh.type = h.type;
        rh.sub = h.sub;
        rh.seq = h.seq;
        // One snapshot serves the whole message, so a set_faults call in between cannot mix two
        // settings in one reply.
        Faults f = faults_now();

        // Returns false when the connection is to end, either because the send failed or because
        // the fault leaves the client with a broken message. Without a hostile fault it sends the
        // reply in the connection's mode.
        auto send_reply = [&](uint16_t ack, const Bytes& body) {
            rh.ack = ack;
            switch (f.hostile) {
            case Hostile::OversizeMessage: {
                MsgHead bad = rh;
                // Just a header, in clear whatever the mode, announcing one byte more than the
                // limit read_message itself accepts.
                bad.size = kMaxMsgSize + 1;
                Bytes b(kHeadLen);
                bad.encode(b.data());
                c.send(b);
                return false;
            }
            case Hostile::TruncatedMessage: {
                // An empty body is replaced by 64 filler bytes so that there is something to cut.
                // Of an 80-byte message, 80 / 2 + 8 = 48 bytes are sent.
                Bytes b = c.build(rh, body.empty() ? Bytes(64, 0x55) : body);
                b.resize(b.size() / 2 + 8);
                c.send(b);
                return false;
            }
            case Hostile::OversizeExtension: {
                MsgHead bad = rh;
                // Announces the largest extension, 252 bytes, and sends none of it.
                bad.flags = 0xFC;
                bad.size = 0;
                Bytes b(kHeadLen);
                bad.encode(b.data());
                c.send(b);
                return false;
            }
            case Hostile::EnvelopeBlockLength:
                // Only envelopes have a block length. In the other modes the fault has no effect
                // and the normal reply follows.
                if (c.mode == 2 || c.mode == 4) {
                    c.send(c.build(rh, body, 100000));
                    return true;
                }
                break;
            default:
                break;
            }
            return c.send_msg(rh, body);
        };

        // The device's own messages (private_handlers.h); the rest goes to
        // the test's request handler.
        auto own = private_handlers().find(h.type);
        if (own != private_handlers().end()) {
            PrivateRequest r{*this, c, h, payload, m, f, srp_device, device_mode, send_reply};
            // A handler can close the connection or finish the message; with another result the
            // message still goes on to the request handler below.
            const After next = own->second(r);
            if (next == After::close)
                return;
            if (next == After::next)
                continue;
        }

        // Copied under the lock and called without it, so the handler may take its time or use
        // Device methods that lock mu.
        RequestHandler hnd;
        {
            std::lock_guard<std::mutex> lk(mu);
            hnd = handler;
        }
        if (hnd) {
            // An empty result means no reply; the connection stays open and the next message is
            // read.
            if (auto r = hnd(m))
                if (!send_reply(r->ack, r->payload))
                    return;
        }
    }
}

// ---------------------------------------------------------------------------
// Stream protocol

void Device::Impl::serve_stream(Conn& c, const uint8_t first[4], const std::string& relay_tag)
{
    // The record is found by index each time. A reference would dangle once another connection
    // makes the vector grow.
    size_t idx;
    {
        std::lock_guard<std::mutex> lk(mu);
        streams.emplace_back();
        idx = streams.size() - 1;
        streams[idx].connection = c.id;
        streams[idx].relay_tag = relay_tag;
    }
    cv.notify_all();
    auto rec = [&](auto&& fn) { record([&] { fn(streams[idx]); }); };

    // One packet: prefix, clear JSON head, body (encrypted unless clear), payload.
    auto build = [&](const Json::Value& head, const Json::Value& body, const Bytes& payload, bool bad_tag) {
        // The texts are made once and used for the bytes, the lengths and the authenticated data,
        // so the three cannot disagree.
        std::string ht = json_text(head), bt = json_text(body);
        Bytes b(16);
        std::memcpy(b.data(), "MPTg", 4);
        append(b, ht.data(), ht.size());
        // Points into b and holds until the next append, which may move the buffer. The encryption
        // therefore has to come first.
        const uint8_t* hp = b.data() + 16;
        Bytes enc;
        if (c.clear)
            enc.assign(bt.begin(), bt.end());
        else
            enc = gcm_encrypt(c.skey, reinterpret_cast<const uint8_t*>(bt.data()), bt.size(), {{hp, ht.size()}});
        if (bad_tag && !c.clear && payload.empty())
            enc.back() ^= 0x01;
        append(b, enc.data(), enc.size());
        append(b, payload.data(), payload.size());
        // The lengths are filled in last because the size of the encrypted body is not known
        // earlier. The total leaves out the 16-byte prefix: a head of 14, a body of 60 and a
        // payload of 100 give 174.
        put_u32(b.data() + 4, uint32_t(ht.size()));
        put_u32(b.data() + 8, uint32_t(enc.size()));
        put_u32(b.data() + 12, uint32_t(ht.size() + enc.size() + payload.size()));
        return b;
    };
    auto reply = [&](int type, Json::Value body) {
        Json::Value head;
        head["msg_type"] = type;
        return c.send(build(head, body, {}, false));
    };

    // Media packet (type 8): the frame, its front encrypted as the device is set up.
    auto media_packet = [&](const Bytes& fr, bool bad_tag) {
        Json::Value head;
        head["msg_type"] = 8;
        // This must be the same text that build makes from head, since it authenticates the frame;
        // head must not change between here and the call.
        std::string ht = json_text(head);
        // A client that sends clear bodies gets clear frames too, whatever the configuration says.
        StreamCrypt sc = c.clear ? StreamCrypt::None : cfg.stream_crypt;
        Bytes payload;
        size_t E = 0;
        if (sc == StreamCrypt::None) {
            payload = fr;
        } else {
            // With partial_bytes at 1024, a 3000-byte frame has its first 1024 bytes encrypted and
            // 1976 appended in clear. A frame shorter than partial_bytes is encrypted whole.
            size_t k = sc == StreamCrypt::Full ? fr.size() : std::min(cfg.partial_bytes, fr.size());
            payload = gcm_encrypt(c.skey, fr.data(), k, {{reinterpret_cast<const uint8_t*>(ht.data()), ht.size()}});
            E = payload.size();
            // One flipped bit in the last byte of the encrypted part makes the client's
            // authentication fail while the lengths stay right.
            if (bad_tag)
                payload[E - 1] ^= 0x01;
            payload.insert(payload.end(), fr.begin() + k, fr.end());
        }
        Json::Value body;
        // Tells the client where the encrypted front ends, GCM overhead included; 0 means that the
        // frame is clear.
        body["encrypt_length"] = Json::UInt(E);
        return build(head, body, payload, false);
    };

    // The media thread uses the lambdas above: it ends before they go.
    struct Joiner {
        Conn& c;
        ~Joiner()
        {
            // The same sequence as at the end of serve, which then finds no thread left to join.
            // It has to happen here because the lambdas end with this function.
            c.stop = true;
            net::shut(c.fd);
            c.flow_cv.notify_all();
            if (c.media.joinable())
                c.media.join();
        }
    } joiner{c};

    uint8_t pre[16];
    std::memcpy(pre, first, 4);
    bool hello_done = false;
    int channel = 0;
    // The four bytes taken by serve count for the first packet alone; later rounds read the full
    // prefix.
    for (size_t pending = 4;; pending = 0) {
        if (!net::read_exact(c.fd, pre + pending, 16 - pending))
            return;
        uint32_t H = get_u32(pre + 4), B = get_u32(pre + 8), T = get_u32(pre + 12);
        // The sums are done in 64 bits because the lengths come from the peer and could wrap in
        // 32. Head and body must both be present; what T has beyond them is the packet's payload.
        if (uint64_t(T) + 16 > 0xFFFFFF || H == 0 || B == 0 || uint64_t(H) + B > T)
            return;
        Bytes pk(T);
        if (!net::read_exact(c.fd, pk.data(), T))
            return;
        Json::Value head, body;
        if (!json_parse(pk.data(), H, head) || !head.isObject())
            return;
        int type = head.get("msg_type", -1).asInt();
        rec([&](StreamRecord& s) { s.types_received.push_back(type); });
        const uint8_t* bp = pk.data() + H;
        if (!hello_done) {
            // Nothing but a hello is accepted before the session exists.
            if (type != 10)
                return;
            std::string key_id, key_hex;
            // A hello names either an earlier session, which leads to the key id it was opened
            // with, or a key id directly. If both are present the session wins.
            bool by_session = head.isMember("session_id");
            {
                std::lock_guard<std::mutex> lk(mu);
                if (by_session) {
                    c.session_id = head["session_id"].asString();
                    auto it = stream_sessions.find(c.session_id);
                    if (it != stream_sessions.end())
                        key_id = it->second;
                } else if (head.isMember("key_id")) {
                    key_id = head["key_id"].asString();
                }
                // A key id that is not in stream_keys leaves key_hex empty, and the check below
                // ends the connection without a reply.
                auto k = cfg.stream_keys.find(key_id);
                if (k != cfg.stream_keys.end())
                    key_hex = k->second;
            }
            rec([&](StreamRecord& s) {
                s.hello_used_key_id = !by_session;
                s.key_id = by_session ? "" : key_id;
                s.session_id = by_session ? c.session_id : "";
            });
            if (key_hex.empty() || !parse_hex(key_hex, c.skey) || c.skey.size() != 32)
                return;
            // A client of version "v1" sends its bodies in clear.
            Json::Value probe;
            // The brace is a quick first test, but ciphertext can begin with the same byte, so the
            // body must also parse as an object. bp[0] is readable because B was checked to be
            // nonzero.
            c.clear = bp[0] == '{' && json_parse(bp, B, probe) && probe.isObject();
            Bytes plain;
            if (c.clear)
                plain.assign(bp, bp + B);
            else if (!gcm_decrypt(c.skey, bp, B, {{pk.data(), H}}, plain) || !json_parse(plain.data(), plain.size(), body))
                return;
            if (c.clear)
                body = probe;
            int sid;
            {
                std::lock_guard<std::mutex> lk(mu);
                // A resumed session keeps its session id but still gets a new number, so its check
                // id differs from the one on the earlier connection.
                sid = ++next_stream_session;
                if (!by_session)
                    c.session_id = "sim-session-" + std::to_string(sid);
                // Remembered beyond this connection, so a later hello can name the session and
                // reach the same key.
                stream_sessions[c.session_id] = key_id;
            }
            c.check_id = "sim-check-" + std::to_string(sid);
            rec([&](StreamRecord& s) {
                s.clear_bodies = c.clear;
                s.hello_seq = body.get("seq", 0).asUInt();
            });
            // hello_done stays false, so the next packet has to be a hello again.
            if (faults_now().stream_mute_hello)
                continue; // keeps the connection, never answers
            Json::Value rb;
            rb["check_id"] = c.check_id;
            rb["session_id"] = c.session_id;
            if (!reply(10, rb))
                return;
            hello_done = true;
            continue;
        }
        Bytes plain;
        if (c.clear)
            plain.assign(bp, bp + B);
        else if (!gcm_decrypt(c.skey, bp, B, {{pk.data(), H}}, plain))
            return;
        if (!json_parse(plain.data(), plain.size(), body) || !body.isObject())
            return;
        // A wrong session or check id does not end the connection. The code goes into the reply to
        // an open or a heartbeat, and the session id is tested first.
        int id_result = 200;
        if (head.get("session_id", "").asString() != c.session_id)
            id_result = 401;
        else if (body.get("check_id", "").asString() != c.check_id)
            id_result = 402;
        Faults f = faults_now();

        if (type == 1 || type == 2 || type == 3 || type == 11) {
            // A wrong id takes precedence over the result set by the fault, so that fault shows
            // only for a client that identified itself correctly.
            int result = id_result != 200 ? id_result : f.stream_open_result;
            channel = body.get("channel", 0).asInt();
            rec([&](StreamRecord& s) {
                s.open_type = type;
                s.open_head = json_text(head);
                s.open_body = json_text(body);
                s.open_result = result;
            });
            // The callbacks refer to locals of this function, and the Joiner keeps those alive
            // until the media thread has ended.
            StreamIo io;
            io.connection = c.id;
            io.clear = c.clear;
            io.reply = reply;
            // The fault is looked up for each frame, so it can be switched on or off while a
            // stream runs.
            io.media = [&](const Bytes& fr) { return c.send(media_packet(fr, faults_now().stream_bad_tag)); };
            io.wait_more = [&c] {
                std::unique_lock<std::mutex> lk(c.flow_mu);
                // stop is set without holding flow_mu, so a notification can slip in just before
                // the wait. Waking every 100 ms bounds the delay this causes.
                while (!c.stop && c.more_requests == 0)
                    c.flow_cv.wait_for(lk, std::chrono::milliseconds(100));
                if (c.stop)
                    return false;
                --c.more_requests;
                return true;
            };
            io.spawn = [&c](std::function<void()> fn) {
                // A connection has one media thread; a second request to start one is ignored.
                if (!c.media.joinable())
                    c.media = std::thread(std::move(fn));
            };
            io.close = [&c] { net::shut(c.fd); };
            io.stop = &c.stop;
            // When this returns true the open has been dealt with, and the simple stream below is
            // skipped.
            if (serve_recorded_open(*recordings, io, type, body, result))
                continue;
            Json::Value rb;
            // Here encrypt_length is a yes-or-no flag, unlike the byte count in media packets.
            if (type == 11)
                rb["encrypt_length"] = cfg.stream_crypt == StreamCrypt::None || c.clear ? 0 : 1;
            rb["result"] = result;
            // A refused open leaves the connection up, so the client can send another open on it.
            if (!reply(type, rb) || result != 200)
                continue;
            if (f.stream_oversize_prefix) {
                uint8_t bad[16];
                std::memcpy(bad, "MPTg", 4);
                put_u32(bad + 4, 16);
                put_u32(bad + 8, 16);
                // With the 16-byte prefix this total comes to 0x1000000, one more than the largest
                // packet this loop accepts itself.
                put_u32(bad + 12, 0xFFFFFF - 15);
                c.send(Bytes(bad, bad + 16));
                continue;
            }
            // The open has been answered by now, but no frames follow. A thread stays joinable
            // after its work is done, so a further open on this connection starts no second stream
            // either.
            if (f.stream_silent_after_open || type == 11 || c.media.joinable())
                continue;
            int batch = body.get("request frame count", 0).asInt();
            if (type == 1) {
                // The stream asked for, as the private protocol numbers it.
                const std::string mode = body.get("stream_mode", "Mainstream").asString();
                // Names other than these two count as the main stream, as does a missing
                // stream_mode, through its default.
                const int stream_type = mode == "Substream" ? 1 : mode == "Mobilestream" ? 2 : 0;
                int stream = live->record_open(c.id, channel, stream_type, false, 0);
                c.media = std::thread([this, &c, channel, stream, media_packet]() mutable {
                    auto send = [&](const Bytes& fr) {
                        // Silence holds the current frame back instead of dropping it: it is sent
                        // once the fault is cleared, or the wait ends with the connection.
                        while (!c.stop && faults_now().stream_silent_after_open)
                            std::this_thread::sleep_for(std::chrono::milliseconds(50));
                        return c.send(media_packet(fr, faults_now().stream_bad_tag), true);
                    };
                    live->run(stream, channel, send, c.stop);
                });
                continue;
            }
            c.media = std::thread([this, &c, type, channel, batch, media_packet, reply]() mutable {
                bool recorded = type == 2 || type == 3;
                int total = recorded ? cfg.record_frames : -1;
                for (int i = 0; !c.stop && (total < 0 || i < total); ++i) {
                    Faults ff = faults_now();
                    if (ff.stream_silent_after_open) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                        // Undoes the loop's increment, so a silent period does not use up a frame
                        // number.
                        --i;
                        continue;
                    }
                    // With 25 frames and a batch of 10, the pause comes before frames 10 and 20.
                    // Frame 0 needs no request, and a batch of 0 switches flow control off.
                    if (recorded && batch > 0 && i > 0 && i % batch == 0) {
                        // Flow control: ready (4), then wait for the client's request (5).
                        Json::Value ready;
                        ready["result"] = 200;
                        reply(4, ready);
                        std::unique_lock<std::mutex> lk(c.flow_mu);
                        // Requests are counted, so one that arrives before this wait is not lost;
                        // it lets the next batch go at once.
                        while (!c.stop && c.more_requests == 0)
                            c.flow_cv.wait_for(lk, std::chrono::milliseconds(100));
                        if (c.stop)
                            return;
                        --c.more_requests;
                    }
                    Bytes fr = frame_at(channel, uint64_t(i), i);
                    if (!c.send(media_packet(fr, ff.stream_bad_tag), true))
                        return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(recorded ? 2 : 1000 / std::max(1, cfg.fps)));
                }
                // The end marker is sent when the loop ran through all its frames, not when the
                // connection is being closed.
                if (recorded && !c.stop) {
                    Json::Value rb;
                    rb["result"] = 200;
                    reply(7, rb);
                }
            });
            continue;
        }
        if (type == 9) {
            // Counted before the fault is looked at, so an unanswered heartbeat still shows up in
            // the record.
            rec([&](StreamRecord& s) { ++s.heartbeats; });
            if (f.stream_mute_heartbeat || f.stream_silent_after_open)
                continue;
            Json::Value rb;
            rb["result"] = id_result;
            if (!reply(9, rb))
                return;
            continue;
        }
        if (type == 5) {
            {
                std::lock_guard<std::mutex> lk(c.flow_mu);
                ++c.more_requests;
            }
            c.flow_cv.notify_all();
            continue;
        }
        if (type == 8) {
            // Talk audio: its front may be one encrypted block.
            size_t P = T - H - B;
            const uint8_t* pp = pk.data() + H + B;
            uint32_t E = body.get("encrypt_length", 0).asUInt();
            Bytes audio;
            if (E == 0) {
                audio.assign(pp, pp + P);
            } else {
                Bytes front;
                // E is the peer's number and is compared with the payload length before anything
                // is decrypted. The packet's head is the authenticated data, as in the other
                // direction.
                if (E > P || !gcm_decrypt(c.skey, pp, E, {{pk.data(), H}}, front))
                    return;
                audio = front;
                audio.insert(audio.end(), pp + E, pp + P);
            }
            rec([&](StreamRecord& s) {
                // What is kept is the decrypted audio: the opened front followed by the clear
                // remainder.
                ++s.talk_frames;
                s.last_talk_payload = audio;
            });
            recorded_talk_audio(*recordings, c.id, audio);
            continue;
        }
    }
}

// ---------------------------------------------------------------------------

Device::Device(const DeviceConfig& config) : d_(std::make_unique<Impl>())
{
    // Has to come first, since the sub-objects below are built from this copy.
    d_->cfg = config;
    // The callbacks hold this raw pointer. It stays valid for them because the Impl owns the
    // objects they are stored in.
    Impl* d = d_.get();
    d_->live = std::make_unique<live::LiveHub>(
        d_->cfg, [d] { return d->faults_now(); },
        [d](int channel, uint64_t index, int number) { return d->frame_at(channel, index, number); });
    d_->http = std::make_unique<HttpApi>(config, [d](const std::string& id, const std::string& key) {
        // The map is the one serve_stream looks keys up in, from other threads, hence the lock.
        std::lock_guard<std::mutex> lk(d->mu);
        d->cfg.stream_keys[id] = key;
    });
    d_->recordings = std::make_unique<Recordings>(d_->cfg);
    d_->media_sessions = std::make_unique<MediaSessions>();
    d_->features = std::make_unique<Features>(d_->cfg);
    d_->upgrades = std::make_unique<Upgrades>();
    // Plain pointers into objects owned by the Impl; each is set after its target has been
    // created.
    d_->features->impl().upgrades = d_->upgrades.get();
    d_->features->impl().recordings = d_->recordings.get();
    d_->features->impl().media = d_->media_sessions.get();
    // Captures the Device itself, so the object must keep its address for as long as it lives.
    d_->features->impl().push_report = [this](uint16_t kind, const Bytes& payload) { return push_report(kind, payload); };
    d_->http->set_light_listener([this](int channel, const std::string& key, int mode, int value, bool siren, bool red_blue) {
        LightState s;
        s.channel = channel;
        s.flood_light_mode = uint8_t(mode);
        s.flood_light_value = uint8_t(value);
        s.siren = siren;
        s.red_blue = red_blue;
        report_light(s, key);
    });
    d_->features->impl().info_now = [d] { return d->info_block(0); };
    d_->features->impl().password_now = [d] { return d->password_now(); };
    d_->features->impl().set_password = [d](const std::string& p) { d->set_password(p); };
    d_->http->set_password_source({[d] { return d->password_now(); }, [d](const std::string& p) { d->set_password(p); }});
    d_->ai = std::make_unique<AiAlarm>();
    d_->ai->impl().dev = d;
    d_->face = std::make_unique<FaceApi>();
    // The linkage table needs a positive count; without channels in the configuration it gets 4.
    d_->face->alarm_linkage().set_channels(config.channels > 0 ? config.channels : 4);
    if (config.scene_elapsed_hours)
        scene_elapsed_hours(*d_->face, true);
    if (config.face_api)
        d_->features->impl().face_groups_now = [d] {
            FaceApi::Impl& api = d->face->impl();
            // The groups are copied out under the API's own lock, so the caller works on a
            // snapshot.
            std::lock_guard<std::mutex> lk(api.mu);
            std::vector<std::pair<int64_t, std::string>> out;
            for (const FaceGroup& g : api.groups)
                out.emplace_back(g.id, g.name);
            return out;
        };
    d_->http->tags().set_on_set([d](const std::string& body) {
        Features::Impl& f = d->features->impl();
        std::lock_guard<std::mutex> lk(f.mu);
        // The body is logged even when the request is then refused.
        f.http_tags.push_back(body);
        return f.refuse_http_tags;
    });
    d_->http->set_feature_paths([d](const std::string& path, const std::string& body, const std::function<bool()>& gone) {
        Features::Impl& f = d->features->impl();
        // The handlers are tried in turn and the first to answer wins. An empty result means that
        // the path is not theirs, and if all decline the HTTP side is told so by nullopt.
        std::optional<HttpFeatureAnswer> a = http_snapshot(f, path, body);
        if (!a)
            a = http_playback_pictures(f, path, body);
        if (!a)
            a = http_record_search(f, path, body);
        if (!a)
            a = http_device_log(f, path, body);
        if (!a)
            a = http_ptz_range(f, path, body);
        if (!a)
            a = http_ptz_control(f, path, body);
        if (!a)
            a = http_ai_alarm(*d->ai, path, gone);
        if (!a && d->cfg.face_api)
            a = http_face_api(*d->face, d->cfg.name, path, body);
        return a ? std::optional<std::pair<int, std::string>>(std::make_pair(a->status, a->body)) : std::nullopt;
    });
    // Refused without a session before anything is done: a device acts on
    // an authenticated request only (a client's first request over a new
    // HTTPS connection is answered by a challenge, then sent again).
    d_->http->set_session_first_paths([d](const std::string& path) {
        static const std::set<std::string> kSessionPaths = {
            "/API/PreviewChannel/PTZ/Control", "/API/PreviewChannel/PTZ/Control/Progress",
            "/API/PreviewChannel/PTZ/Get",     "/API/PreviewChannel/PTZ/Range",
            "/API/SystemConfig/DateTime/Get",  "/API/screenshots/Get",
            "/API/Playback/Picture/Get",       "/API/Playback/SearchMonth/Get",
            "/API/Playback/SearchRecord/Search", "/API/Maintenance/Log/Search",
            "/API/AI/processAlarm/Get"};
        // The set needs an exact path, while a face device also covers everything that begins with
        // the /API/AI/ prefix; rfind with position 0 is a starts-with test.
        return kSessionPaths.count(path) > 0 || (d->cfg.face_api && path.rfind("/API/AI/", 0) == 0);
    });
    // Created after the objects that serve uses, because a connection can come in as soon as it
    // listens.
    d_->acceptor = std::make_unique<net::Acceptor>(
        config.bind_address, config.port, [d](int fd, int id) { d->serve(fd, id); }, !config.listen_later);
    // Read back from the acceptor, so port() reports the port in use and the UDP side takes the
    // same number.
    d_->cfg.port = d_->acceptor->port();
    if (d_->cfg.udp)
        d_->live->start_udp(d_->cfg.bind_address, d_->cfg.port);
    if (config.face_api && config.face_storm_records > 0)
        d_->storm = std::thread([this, d] {
            FaceStorm storm;
            storm.face_id = d->cfg.face_storm_face_id;
            storm.group = d->cfg.face_storm_group;
            storm.name = "Person " + std::to_string(storm.face_id);
            storm.records = d->cfg.face_storm_records;
            // Whole seconds, and at least one: a pace of 2500 ms gives 2, and 400 ms gives 1.
            storm.span_s = std::max(1, d->cfg.face_storm_every_ms / 1000);
            // At least one millisecond, so a pace of zero does not turn the loop into a spin.
            const auto every = std::chrono::milliseconds(std::max(1, d->cfg.face_storm_every_ms));
            auto next = std::chrono::steady_clock::now() + every;
            std::unique_lock<std::mutex> lk(d->storm_mu);
            // Ends as soon as storm_stop is seen; a timeout gives false and runs one round.
            while (!d->storm_cv.wait_until(lk, next, [d] { return d->storm_stop; })) {
                // Released during the push, so the destructor can take storm_mu and set the flag
                // without waiting for a slow client.
                lk.unlock();
                // Over the alarm sockets, or for the long poll: what nobody
                // takes there does not pile up. A client that subscribes on
                // its socket after the long poll's backlog filled is pushed
                // to all the same (it never polls to empty that backlog);
                // one that reads slower than the pace gets the pushes it
                // can take.
                const bool sockets = d->ai->frame_sockets_open() > 0;
                if (sockets ? d->ai->frame_sockets_open(true) > 0 : d->ai->http_answers_waiting() < 2)
                    push_face_alarms(*this, face_storm_records(storm));
                lk.lock();
                // Counted from the planned time and not from now, so the pace does not drift.
                // After a slow push the overdue rounds follow at once.
                next += every;
            }
        });
}

// The storm thread goes first, since it pushes through this object and d_->ai. The HTTP and alarm
// sides are shut down next, then the acceptor, and the live hub last because connections in serve
// still call it.
Device::~Device()
{
    if (d_->storm.joinable()) {
        {
            // Setting the flag under the mutex closes the gap between the thread's test of it and
            // its sleep, where a notification would be lost.
            std::lock_guard<std::mutex> lk(d_->storm_mu);
            d_->storm_stop = true;
        }
        d_->storm_cv.notify_all();
        d_->storm.join();
    }
    d_->http->shutdown();
    d_->ai->impl().shutdown();
    d_->acceptor.reset();
    d_->live.reset();
}

std::vector<LiveOpen> Device::live_opens() const { return d_->live->opens(); }
std::vector<std::string> Device::live_log() const { return d_->live->log(); }
std::vector<SentFrame> Device::sent_frames(int stream) const { return d_->live->sent(stream); }
uint64_t Device::sent_frame_count(int stream) const { return d_->live->sent_count(stream); }
int Device::live_streams_running() const { return d_->live->running(); }
int Device::key_frame_requests() const { return d_->live->key_requests(); }

uint16_t Device::port() const { return d_->cfg.port; }
const DeviceConfig& Device::config() const { return d_->cfg; }
void Device::set_faults(const Faults& f) { std::lock_guard<std::mutex> lk(d_->mu); d_->faults = f; }
Faults Device::faults() const { return d_->faults_now(); }
// Used from the next message on, because serve_private copies the handler for each message.
void Device::set_request_handler(RequestHandler h) { std::lock_guard<std::mutex> lk(d_->mu); d_->handler = std::move(h); }
void Device::add_stream_key(const std::string& id, const std::string& key)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->cfg.stream_keys[id] = key;
}

// These getters return copies made under the lock, so the result can be examined while connections
// go on adding records.
std::vector<Message> Device::messages() const { std::lock_guard<std::mutex> lk(d_->mu); return d_->messages; }
std::vector<LoginAttempt> Device::logins() const { std::lock_guard<std::mutex> lk(d_->mu); return d_->logins; }
std::vector<bool> Device::subscriptions() const { std::lock_guard<std::mutex> lk(d_->mu); return d_->subs; }
Recordings& Device::recordings() { return *d_->recordings; }
MediaSessions& Device::media_sessions() { return *d_->media_sessions; }
Features& Device::features() { return *d_->features; }
AiAlarm& Device::ai_alarm() { return *d_->ai; }
FaceApi& Device::face_api() { return *d_->face; }

std::vector<StreamRecord> Device::streams() const { std::lock_guard<std::mutex> lk(d_->mu); return d_->streams; }
std::vector<std::string> Device::relay_tags() const { std::lock_guard<std::mutex> lk(d_->mu); return d_->relay_tags; }
std::vector<SrpSession> Device::srp_sessions() const { std::lock_guard<std::mutex> lk(d_->mu); return d_->srp_sessions; }
int Device::unprefixed_connections() const { std::lock_guard<std::mutex> lk(d_->mu); return d_->unprefixed; }
int Device::connections_accepted() const { return d_->acceptor->accepted(); }
int Device::open_connections() const { return d_->acceptor->open(); }

// Empties the recorded history here and on the HTTP side. Configuration, faults, request handler,
// loaded frames and known stream sessions stay as they are.
void Device::clear_records()
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->messages.clear();
    d_->logins.clear();
    d_->subs.clear();
    d_->streams.clear();
    d_->relay_tags.clear();
    d_->unprefixed = 0;
    d_->srp_sessions.clear();
    d_->http->clear_records();
}

void Device::set_http_faults(const HttpFaults& f) { d_->http->set_faults(f); }
std::vector<HttpRequestRecord> Device::http_requests() const { return d_->http->records(); }
std::optional<std::string> Device::first_login_password() const { return d_->http->first_login_password(); }
std::map<std::string, std::string> Device::http_osd_names() const { return d_->http->http_osd_names(); }
void Device::set_record_tags(const std::vector<RecordTag>& tags) { d_->http->tags().set(tags); }
std::vector<RecordTag> Device::record_tags() const { return d_->http->tags().tags(); }
std::vector<std::string> Device::tag_log() const { return d_->http->tags().log(); }
void Device::set_tag_answer_delay_ms(int ms) { d_->http->tags().set_delay_ms(ms); }
std::map<std::string, std::string> Device::http_channel_settings() const { return d_->http->http_channel_settings(); }
void Device::set_http_answer(const std::string& path, const HttpScriptedAnswer& a) { d_->http->set_scripted(path, a); }
void Device::push_http_event(const std::string& json) { d_->http->push_event(json); }

// Tests the condition until it holds or the time is up. ready runs without mu held, because
// typical conditions call getters such as messages() that lock it themselves.
bool Device::wait(const std::function<bool()>& ready, std::chrono::milliseconds timeout) const
{
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (ready())
            return true;
        std::unique_lock<std::mutex> lk(d_->mu);
        // Sleeps for at most 50 ms at a time. That covers conditions whose change does not notify
        // cv, and a notification that falls between the test and the lock.
        if (d_->cv.wait_until(lk, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(50))) ==
                std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= until) {
            lk.unlock();
            // A last test after the deadline, so a change made during the final sleep still
            // counts.
            return ready();
        }
    }
}

// Counts matching messages since the last clear_records, so those received before the call count
// too, and more than count is also a success.
bool Device::wait_for_message(uint16_t type, std::chrono::milliseconds timeout, int count) const
{
    return wait([&] {
        auto m = messages();
        return std::count_if(m.begin(), m.end(), [&](const Message& x) { return x.type == type; }) >= count;
    }, timeout);
}

bool Device::wait_for_logins(size_t n, std::chrono::milliseconds timeout) const
{
    return wait([&] { return logins().size() >= n; }, timeout);
}

bool Device::wait_for_streams(size_t n, std::chrono::milliseconds timeout) const
{
    return wait([&] { return streams().size() >= n; }, timeout);
}

namespace {

// Writes seven bytes at p: the year as two bytes, then month, day, hour, minute and second. tm
// counts years from 1900 and months from 0, so February 2024 comes in as 124 and 1.
void put_local_time(uint8_t* p)
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    put_u16(p, uint16_t(t.tm_year + 1900));
    p[2] = uint8_t(t.tm_mon + 1);
    p[3] = uint8_t(t.tm_mday);
    p[4] = uint8_t(t.tm_hour);
    p[5] = uint8_t(t.tm_min);
    p[6] = uint8_t(t.tm_sec);
}

} // namespace

// Sends an alarm's begin or end to the logged-in clients and as an HTTP event, and returns how
// many of the former were reached. A channel outside the configured range sends nothing and
// returns 0.
int Device::raise_alarm(uint16_t kind, int channel, bool begin)
{
    if (channel < 0 || channel >= d_->cfg.channels)
        return 0;
    const Bytes info = d_->info_block(0);
    // The layout follows the information block, with overlay and faults applied, so it agrees with
    // what a client was told. The size test is for a login_info fault, which may supply a shorter
    // block.
    const bool all_channels = info.size() > 247 && (info[247] >> 2 & 1);
    Bytes b(all_channels ? 616 : 36, 0);
    if (all_channels) {
        // Channels from 32 on use further words. Channel 70 is 38 past the first word: bit 6, mask
        // word at 32, state word at 64. Eight mask words fit between 28 and 60, so this layout
        // reaches channel 287.
        const uint32_t bit = channel < 32 ? 1u << channel : 1u << ((channel - 32) % 32);
        const size_t mask_at = channel < 32 ? 0 : 28 + 4 * size_t((channel - 32) / 32);
        const size_t state_at = channel < 32 ? 4 : 60 + 4 * size_t((channel - 32) / 32);
        put_u32(b.data() + mask_at, bit);
        // The mask names the channel in both cases; an end is recognised by its state bit being 0.
        put_u32(b.data() + state_at, begin ? bit : 0);
    } else {
        put_u32(b.data(), uint32_t(channel));
        put_u32(b.data() + 4, begin ? 1 : 0);
    }
    // Offset 8 is free in both layouts, between the first two words and the further mask words.
    put_local_time(b.data() + 8);
    const int sent = push_report(kind, b, 890);
    // Clients of the HTTP API learn it from their next event check: the
    // channel's record flags (m motion, i alarm input, p PIR, c cover,
    // s smart) or its video-loss state.
    const char* flag = kind == 191 ? "m" : kind == 192 ? "i" : kind == 187 ? "p" : kind == 207 ? "c"
                     : (kind == 215 || kind == 216 || kind == 218) ? "s" : nullptr;
    // Channels count from 0 in this code and from 1 in the HTTP names, so channel 0 is CH1.
    const std::string id = "CH" + std::to_string(channel + 1);
    // Stays empty for a kind without a flag that is not video loss, and then no HTTP event is
    // sent. The end of a flagged alarm is an empty record_flag object.
    std::string event;
    if (kind == 189)
        event = R"({"channel_alarm":[{"channel":")" + id + R"(","videoloss":)" + (begin ? "true" : "false") + "}]}";
    else if (flag)
        event = R"({"channel_alarm":[{"channel":")" + id + R"(","record_flag":{)"
                + (begin ? std::string("\"") + flag + "\":\"A\"" : std::string()) + "}}]}";
    if (!event.empty())
        push_http_event(event);
    return sent;
}

int Device::report_json_alarm(const std::string& json, bool zero_terminated)
{
    Bytes b(json.begin(), json.end());
    // The added zero is part of the payload and counts in its length.
    if (zero_terminated)
        b.push_back(0);
    return push_report(287, b, 890);
}

int Device::report_disk(uint8_t status)
{
    // The status is byte 0, the disk name starts at 4 with at least one zero behind its 31
    // characters, and the time begins at 36.
    Bytes b(44, 0);
    b[0] = status;
    const std::string sn = d_->cfg.serial + "-HDD1";
    std::memcpy(b.data() + 4, sn.data(), std::min<size_t>(sn.size(), 31));
    put_local_time(b.data() + 36);
    push_http_event(std::string(R"({"system_alarm":[{"hdd":{"hdd_alarm_type":")") + (status ? "Error" : "OK")
                    + "\"}}]}");
    return push_report(213, b, 891);
}

int Device::push_report(uint16_t kind, const Bytes& payload, uint16_t main_type)
{
    // Held for the whole round. serve needs the same mutex to remove its Conn, so none of these
    // pointers can go stale during a send.
    std::lock_guard<std::mutex> lk(d_->conns_mu);
    int n = 0;
    for (Impl::Conn* c : d_->conns) {
        // Reports go to main connections whose login is complete; others are passed over and not
        // counted.
        if (!c->main || !c->logged_in)
            continue;
        MsgHead h;
        h.type = main_type;
        h.sub = kind;
        // Adds 1 for a successful send. The header is made anew for each connection, and send_msg
        // puts it in that connection's own mode.
        n += c->send_msg(h, payload);
    }
    return n;
}

// Running streams take up the new list with their next frame. An empty list brings the synthetic
// frames back.
void Device::set_frames(std::vector<Bytes> frames) { std::lock_guard<std::mutex> lk(d_->mu); d_->frames = std::move(frames); }
void Device::drop_connections() { d_->acceptor->drop_all(); }
void Device::stop_accepting() { d_->acceptor->stop_accepting(); }
void Device::resume_accepting() { d_->acceptor->resume_accepting(); }
bool Device::accepting() const { return d_->acceptor->accepting(); }

} // namespace zt_devsim
