// One-way commands on the main socket of a connection.
#include "ZTNet.h"

#include "conn/net_call.h"

#include <cstring>
#include <vector>

extern "C" int32_t ZTNetSimpleCmd(void* connection, const void* param)
{
    if (!param)
        return 0;
    const auto* p = static_cast<const ZTNetSimpleCmdParam*>(param);
    return with_connection(connection, 0, [&](DevConnection& c) -> int32_t {
        std::vector<uint8_t> payload;
        if (p->input) {
            // u32 L, then the L bytes of the input counted from its own first u32.
            uint32_t len = ztnet::rd32(p->input);
            if (len > ztnet::kMsgMax - 4)
                return 0;
            payload.resize(size_t(len) + 4);
            ztnet::wr32(payload.data(), len);
            std::memcpy(payload.data() + 4, p->input, len);
        }
        MsgHeadWrap h = ztnet::make_head(uint16_t(p->main_type), uint16_t(p->sub_type), uint32_t(payload.size()),
                                         c.message_mode());
        return c.SendMsg(h, payload.empty() ? nullptr : payload.data()) ? 1 : 0;
    });
}
