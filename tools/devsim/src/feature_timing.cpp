// The timing exchange (721) of the simulated device: one answer on a side
// socket, refused or withheld as scripted.
#include "features_io.h"

namespace zt_devsim {

bool handle_timing(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if (m.type != 721)
        return false;
    uint16_t ack = 0;
    Bytes body;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        body = f.timing_reply;
        f.timing_requests.push_back(m.payload);
    }
    if (!f.scripted(io, m.type, ack, body))
        return true;
    io.reply(ack, ack ? Bytes() : body);
    return true;
}

void Features::set_timing_reply(const Bytes& reply)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->timing_reply = reply;
}

std::vector<Bytes> Features::timing_requests() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->timing_requests;
}

} // namespace zt_devsim
