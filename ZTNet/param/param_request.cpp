#include "param/param_request.h"

#include "HttpAPI/Net/src/zt_time_scale.h"

#include <cstring>

namespace ztnet {

uint32_t default_wait_ms(uint32_t given, uint32_t fallback)
{
    return given ? given : uint32_t(zt::scaled_ms(fallback));
}

bool length_led_payload(const void* input, std::vector<uint8_t>& out)
{
    out.clear();
    if (!input)
        return true;
    const uint32_t L = rd32(input);
    if (L < 4 || L > kMsgMax - 4)
        return false;
    out.resize(size_t(L) + 4);
    wr32(out.data(), L);
    memcpy(out.data() + 4, input, L);
    return true;
}

std::unique_ptr<MsgBuf> request_reply(DevConnection& c, uint16_t type, uint16_t sub, const void* payload,
                                      uint32_t size, uint32_t timeout_ms, uint32_t* seq_out)
{
    MsgHeadWrap h = make_head(type, sub, size, c.message_mode());
    if (seq_out)
        *seq_out = h.Seq;
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    if (!c.SendAndWait(h, size ? payload : nullptr, *reply, int(timeout_ms)))
        return nullptr;
    return reply;
}

void versioned_copy(const uint8_t* rec, uint32_t R, uint32_t size, bool keep_device_size, std::vector<uint8_t>& out)
{
    out.assign(size, 0);
    memcpy(out.data(), rec, R < size ? R : size);
    wr32(out.data(), keep_device_size && R < size ? R : size);
}

} // namespace ztnet
