// Playback, talk, downloads and pictures: each opens a socket of its own,
// which private_media.cpp serves from the open request on.
#include "private_handlers.h"
#include "private_media.h"

namespace zt_devsim {
namespace {

PrivateLink link_of(Device::Impl& d, Device::Impl::Conn& c)
{
    PrivateLink l;
    l.connection = c.id;
    l.fd = c.fd;
    l.mode = c.mode;
    l.key = c.key;
    l.iv = c.iv;
    l.env_seq = &c.env_seq;
    l.send_mu = &c.send_mu;
    l.stop = &c.stop;
    l.v1_encrypted = d.cfg.v1_frames_encrypted;
    l.real_time = d.cfg.playback_real_time;
    if (d.cfg.print_live_log)
        l.log_name = d.cfg.name;
    l.word_known = [&d](uint32_t w) {
        std::lock_guard<std::mutex> lk(d.mu);
        return d.session_words.count(w) > 0;
    };
    l.recordings = d.recordings.get();
    l.sessions = d.media_sessions.get();
    return l;
}

After open_media(PrivateRequest& r)
{
    serve_private_media(link_of(r.dev, r.conn), r.head, r.payload);
    return After::close;
}

} // namespace

void add_media_handlers(PrivateHandlers& t)
{
    for (uint16_t type : {121, 404, 141, 142, 143, 144, 145, 131, 406, 277, 811, 812})
        t[type] = &open_media;
}

} // namespace zt_devsim
