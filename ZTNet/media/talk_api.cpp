// The C functions of two-way talk.
#include "ZTNet.h"

#include "conn/net_call.h"
#include "media/media_session_api.h"
#include "media/dev_dualtalk.h"

#include <cstddef>
#include <cstring>
#include <new>

static_assert(sizeof(ZTNetDualtalkParam) == 72, "talk record is 72 bytes");
static_assert(offsetof(ZTNetDualtalkParam, talk_protocol) == 28, "mode bytes at 28");
static_assert(offsetof(ZTNetDualtalkParam, channel) == 32, "channel at 32");
static_assert(offsetof(ZTNetDualtalkParam, status_callback) == 40, "status callback at 40");

extern "C" {

void* ZTNetStartDualtalk(void* connection, const void* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    ZTNetDualtalkParam rec;
    memcpy(&rec, param, sizeof rec);
    return media_sessions::start<DevDualtalk>(c, [&](DevDualtalk& s) { return s.Start(rec); });
}

int32_t ZTNetSendDualtalkData(void* handle, const void* frame)
{
    if (!frame || !media_handles::live(handle, DevDualtalk::kKind))
        return 0;
    const uint8_t* f = static_cast<const uint8_t*>(frame);
    uint32_t payload;
    memcpy(&payload, f + 12, 4);
    if (payload > 16u * 1024 * 1024)
        return 0;
    return static_cast<DevDualtalk*>(handle)->Send(f, size_t(40) + payload);
}

void ZTNetStopDualtalk(void** handle) { media_sessions::stop<DevDualtalk>(handle); }

} // extern "C"
