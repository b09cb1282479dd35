// PTZ commands on the main socket of a private-protocol connection.
#include "ZTNet.h"

#include "conn/net_call.h"
#include "param/param_request.h"
#include "private_proto/msg_types.h"

#include "HttpAPI/Net/src/zt_time_scale.h"

#include <cstring>

using namespace ztnet;

namespace {
constexpr uint32_t kPtzWaitMs = 5000;
constexpr int32_t kQuery = 52;
constexpr uint32_t kQueryAnswerMax = 32;
} // namespace

extern "C" int32_t ZTNetPTZControl(void* connection, int32_t command, PTZControlReq* param)
{
    DevConnection* c = connection_of(connection);
    // Devices of the HTTP API are not steered over this call.
    if (!c || !c->IsPrivateProtocol())
        return 0;
    auto reply = request_reply(*c, msg::kPtzControl, uint16_t(command), param, param ? sizeof(PTZControlReq) : 0,
                               uint32_t(zt::scaled_ms(kPtzWaitMs)));
    if (!reply)
        return 0;
    if (reply->head.AckFlag != 0)
        return reply->head.AckFlag == 50 ? 2 : 0;
    if (command == kQuery && param) {
        uint32_t n = reply->payload_len();
        if (n > kQueryAnswerMax)
            n = kQueryAnswerMax;
        memcpy(reinterpret_cast<uint8_t*>(param) + 4, reply->payload(), n);
    }
    return 1;
}
