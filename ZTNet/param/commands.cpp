// Remote tests, one-way commands, control requests and the device log.
#include "ZTNet.h"

#include "conn/net_call.h"
#include "conn/side_socket.h"
#include "param/param_request.h"
#include "private_proto/msg_types.h"
#include "util/net_log.h"

#include <cstring>

using namespace ztnet;

namespace {

constexpr uint32_t kControlWaitMs = 25000;

uint32_t start_test(DevConnection& c, const ZTNetRemoteTestParam& p)
{
    std::vector<uint8_t> payload;
    MsgHeadWrap h;
    if (p.type == msg::kRemoteTestSub) {
        if (!length_led_payload(p.data, payload))
            return 0;
        h = make_head(msg::kParamQuery, msg::kRemoteTestSub, uint32_t(payload.size()), c.message_mode());
    } else {
        if (!p.data && p.length)
            return 0;
        h = make_head(uint16_t(p.type), 0, p.data ? p.length : 0, c.message_mode());
    }
    ZTNetAsyncRequest r{};
    r.head = h;
    r.reply_kind = 0;
    r.reply_callback = reinterpret_cast<void*>(p.callback);
    r.user = p.user;
    // Registered before it is sent: an answer that comes at once finds it.
    if (!c.AddAsyncRequest(r))
        return 0;
    const void* body = p.type == msg::kRemoteTestSub ? static_cast<const void*>(payload.data()) : p.data;
    if (!c.SendMsg(h, h.MsgSize ? body : nullptr)) {
        c.RemoveAsyncRequest(h.Seq, true);
        return 0;
    }
    return h.Seq;
}

} // namespace

extern "C" {

int32_t ZTNetRemoteTest(void* connection, const ZTNetRemoteTestParam* param)
{
    DevConnection* c = connection_of(connection);
    return c && param && start_test(*c, *param) ? 1 : 0;
}

uint32_t ZTNetRemoteTestEx(void* connection, const ZTNetRemoteTestParam* param)
{
    DevConnection* c = connection_of(connection);
    return c && param ? start_test(*c, *param) : 0;
}

int32_t ZTNetRemoteTestStopEx(void* connection, const ZTNetRemoteTestParam* param, uint32_t id)
{
    DevConnection* c = connection_of(connection);
    if (!c || !id)
        return 0;
    c->RemoveAsyncRequest(id, true);
    if (!param || (!param->data && param->length))
        return 0;
    MsgHeadWrap h = make_head(uint16_t(param->type), 0, param->data ? param->length : 0, c->message_mode());
    return c->SendMsg(h, h.MsgSize ? param->data : nullptr) ? 1 : 0;
}

int32_t ZTNetReqControl(void* connection, const ZTNetReqControlParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param || (!param->input && param->input_length))
        return 0;
    auto reply = request_reply(*c, uint16_t(param->main_type), uint16_t(param->sub_type), param->input,
                               param->input ? param->input_length : 0, default_wait_ms(param->timeout_ms, kControlWaitMs));
    if (!reply || reply->head.AckFlag != 0)
        return 0;
    uint32_t n = reply->payload_len();
    if (n > param->output_capacity)
        n = param->output_capacity;
    if (n && param->output)
        memcpy(param->output, reply->payload(), n);
    return 1;
}

int32_t ZTNetQueryLog(void* connection, const ZTNetQueryLogParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param || !param->condition || !c->logged_in())
        return 0;
    uint8_t payload[32] = {};
    wr32(payload, c->SessionWord());
    memcpy(payload + 8, param->condition, sizeof(ZTNetLogCondition));
    MsgHeadWrap h = make_head(msg::kDeviceLog, 0, sizeof payload, c->message_mode());
    SideSocket side(*c, "query_log");
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    if (!side.Open() || !side.Exchange(h, payload, *reply) || reply->head.AckFlag != 0)
        return 0;
    if (!param->callback)
        return 0;
    param->callback(reply->payload_len() ? reply->payload() : nullptr, reply->payload_len(), param->user);
    return 1;
}

} // extern "C"
