// Live streams: the TCP open on a second socket (then the stream on it), the
// UDP open and close on the main socket, and key-frame requests.
#include "private_handlers.h"

#include <cstring>

namespace zt_devsim {
namespace {

After open_tcp(PrivateRequest& r)
{
    // A second open on a socket that streams already is not this one's.
    if (r.payload.size() < 12 || r.conn.media.joinable())
        return After::unhandled;
    // u32 channel; stream type, content, time position, 0; u32 session word.
    int channel = int(get_u32(r.payload.data()));
    uint32_t word = get_u32(r.payload.data() + 8);
    bool known;
    {
        std::lock_guard<std::mutex> lk(r.dev.mu);
        known = r.dev.session_words.count(word) > 0;
    }
    const auto refusal = r.faults.channel_open_results.find(channel);
    uint16_t code = r.faults.media_open_result ? r.faults.media_open_result
                    : refusal != r.faults.channel_open_results.end() && refusal->second ? refusal->second
                    : known ? 0 : 50;
    int stream = r.dev.live->record_open(r.conn.id, channel, r.payload[4], false, code);
    if (!r.reply(code, {}))
        return After::close;
    if (code != 0)
        return After::next;
    r.conn.media = std::thread([d = &r.dev, c = &r.conn, channel, stream] {
        uint32_t frame_seq = 0;
        auto send_frame = [&](Bytes fr) {
            Faults ff = d->faults_now();
            Bytes out;
            if (c->mode == 4) {
                // V1 frame: the 272-byte block, then the inner head and the frame.
                Bytes inner(kHeadLen);
                MsgHead ih;
                ih.size = uint32_t(fr.size());
                if (ff.hostile == Hostile::V1FrameLength)
                    put_u32(fr.data() + 12, uint32_t(fr.size() * 4));
                ih.seq = ++frame_seq;
                ih.encode(inner.data());
                inner.insert(inner.end(), fr.begin(), fr.end());
                Bytes block(kV1BlockLen, 0);
                uint32_t seq = ++c->env_seq;
                put_u32(block.data(), kV1BlockLen);
                put_u32(block.data() + 4, seq);
                std::memcpy(block.data() + 16, "TEDDV1  ", 8);
                put_u32(block.data() + 24, uint32_t(c->mode));
                bool enc = d->cfg.v1_frames_encrypted;
                MsgHead env;
                env.type = kEnvelopeType;
                env.seq = seq;
                env.size = uint32_t(kV1BlockLen + inner.size() + (enc ? kGcmExtra : 0));
                out.resize(kHeadLen);
                env.encode(out.data());
                if (enc) {
                    put_u32(block.data() + 8, uint32_t(inner.size() + kGcmExtra));
                    Bytes e = gcm_encrypt(c->key, inner.data(), inner.size(),
                                          {{out.data(), kHeadLen}, {block.data(), block.size()}});
                    out.insert(out.end(), block.begin(), block.end());
                    out.insert(out.end(), e.begin(), e.end());
                } else {
                    out.insert(out.end(), block.begin(), block.end());
                    out.insert(out.end(), inner.begin(), inner.end());
                }
            } else {
                // Packs of at most 1400 frame bytes behind a 12-byte pack head.
                out = live::packs_of(fr, ff.hostile);
            }
            return c->send(out, true);
        };
        d->live->run(stream, channel, send_frame, c->stop);
        // A cut stream: the client sees its socket close.
        net::shut(c->fd);
    });
    return After::next;
}

After open_udp(PrivateRequest& r)
{
        uint32_t id = 0;
        uint16_t code = r.dev.live->open_udp(r.conn.id, r.payload, id);
        Bytes body(4);
        put_u32(body.data(), id);
        if (!r.reply(code, code == 0 ? body : Bytes()))
            return After::close;
        return After::next;
}

After close_udp(PrivateRequest& r)
{
        if (r.payload.size() >= 4)
            r.dev.live->close_udp(get_u32(r.payload.data()));
        return After::next;
}

After key_frame(PrivateRequest& r)
{
        if (r.payload.size() >= 4)
            r.dev.live->key_request(int(get_u32(r.payload.data())));
        return After::next;
}

} // namespace

void add_live_handlers(PrivateHandlers& t)
{
    t[msg::kStreamOpenTcp] = &open_tcp;
    t[msg::kStreamOpenUdp] = &open_udp;
    t[msg::kStreamCloseUdp] = &close_udp;
    t[msg::kKeyFrame] = &key_frame;
}

} // namespace zt_devsim
