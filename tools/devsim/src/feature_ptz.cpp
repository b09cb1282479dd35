// PTZ of the simulated device (101 / command): the scripted result code,
// the answer of command 52, and held answers sent last first.
#include "features_io.h"

#include <cstdio>
#include <cstring>

namespace zt_devsim {

bool handle_ptz(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if (m.type != 101)
        return false;
    uint16_t ack = 0;
    Bytes body;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        Features::PtzCommand c{m.sub, 0, 0, 0};
        auto word = [&m](size_t at) {
            uint32_t v = 0;
            if (m.payload.size() >= at + 4)
                std::memcpy(&v, m.payload.data() + at, 4);
            return v;
        };
        c.channel = word(0);
        c.arg1 = word(4);
        c.arg2 = word(8);
        f.ptz_commands.push_back(c);
        std::fprintf(stderr, "ptz %u ch %u arg %u\n", unsigned(c.code), unsigned(c.channel), unsigned(c.arg1));
        // Command 52 answers with what was set, or else with the request's
        // channel, so that each caller can tell its own answer.
        if (m.sub == 52) {
            body = f.ptz_answer;
            if (body.empty() && m.payload.size() >= 4)
                body.assign(m.payload.begin(), m.payload.begin() + 4);
        }
    }
    if (!f.scripted(io, m.type, ack, body))
        return true;
    std::vector<Features::Impl::HeldPtz> release;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        if (f.ptz_hold > 0) {
            f.held_ptz.push_back({FeatureIo{}, m.sub, m.seq, ack, body});
            f.held_ptz.back().io.connection = io.connection;
            if (int(f.held_ptz.size()) < f.ptz_hold)
                return true;
            release.swap(f.held_ptz);
            f.ptz_hold = 0;
        }
    }
    if (release.empty()) {
        io.reply(ack, body);
        return true;
    }
    // The answers of one connection's held requests, the last one first.
    for (auto it = release.rbegin(); it != release.rend(); ++it)
        if (it->io.connection == io.connection)
            io.send(it->ack, 101, it->sub, it->seq, it->payload);
    return true;
}

} // namespace zt_devsim
