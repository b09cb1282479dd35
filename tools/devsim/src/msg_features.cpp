// The feature messages in the device's table: each reaches the feature
// handlers (features_io.h) with what they need of its connection. While a
// test's request handler is set, it answers them instead.
#include "features_io.h"
#include "private_handlers.h"

namespace zt_devsim {

namespace {

After feature_message(PrivateRequest& r)
{
    Device::Impl& d = r.dev;
    Device::Impl::Conn& c = r.conn;
    const uint16_t type = r.head.type;
    if (r.faults.params_silent && (type == 211 || type == 216 || type == 217 || type == 429))
        return After::next; // kept in messages(), never answered
    {
        std::lock_guard<std::mutex> lk(d.mu);
        if (d.handler)
            return After::unhandled;
    }
    FeatureIo io;
    io.connection = c.id;
    io.main = c.main.load();
    io.known_word = [&d](uint32_t w) {
        std::lock_guard<std::mutex> lk(d.mu);
        return d.session_words.count(w) > 0;
    };
    io.reply = r.reply;
    io.send = [&c](uint16_t ack, uint16_t type, uint16_t sub, uint32_t seq, const Bytes& b) {
        MsgHead h;
        h.ack = ack;
        h.type = type;
        h.sub = sub;
        h.seq = seq;
        return c.send_msg(h, b);
    };
    io.send_raw = [&c](const Bytes& b) { return c.send(b); };
    io.close = [&c] { net::shut(c.fd); };
    return handle_features(d.features->impl(), io, r.message) ? After::next : After::unhandled;
}

} // namespace

void add_feature_handlers(PrivateHandlers& t)
{
    for (uint16_t type : feature_message_types())
        t[type] = &feature_message;
}

} // namespace zt_devsim
