// The C functions of live preview: join or start a shared stream, leave it,
// its bit rate and key-frame requests.
#include "ZTNet.h"
#include "private_proto/msg_types.h"

#include "conn/dev_connection.h"
#include "conn/net_call.h"
#include "live/dev_preview.h"

#include <cstddef>
#include <cstring>
#include <new>

static_assert(sizeof(ZTNetPreviewParam) == 320, "preview record is 320 bytes");
static_assert(sizeof(ZTNetPreviewParamOld) == 56, "first-generation preview record is 56 bytes");
static_assert(offsetof(ZTNetPreviewParam, data_callback) == 16, "data callback at 16");
static_assert(offsetof(ZTNetPreviewParam, status_callback) == 48, "status callback at 48");

using namespace ztnet;

namespace {

// The preview that has the requester at handle.
DevPreview* find_owner(SessionRegistry::Scope& reg, void* handle)
{
    return reg.find<DevPreview>([&](DevPreview& p) { return p.HasSubscriber(handle); });
}

} // namespace

extern "C" {

void* ZTNetStartPreviewV1(void* connection, const ZTNetPreviewParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    ZTNetPreviewParam rec;
    memcpy(&rec, param, sizeof rec);
    c->sessions().Reap();
    SessionRegistry::Scope reg(c->sessions());
    void* handle = nullptr;
    // A stream whose single pass is over would never give a joiner a frame:
    // the joiner gets a stream of its own instead.
    DevPreview* found = reg.find<DevPreview>([&](DevPreview& p) { return p.SameKey(rec) && !p.Finished(); });
    if (found) {
        handle = found->Start(rec);
        if (handle) {
            // The joiner wants a key frame soon; no reply is awaited.
            uint8_t p[8] = {};
            wr32(p, rec.channel);
            p[4] = rec.stream_type;
            p[5] = rec.content;
            p[6] = rec.time_position;
            c->SendMsg(make_head(msg::kForceKeyFrame, 0, 8, c->message_mode()), p);
        }
    } else {
        DevPreview* s = new (std::nothrow) DevPreview(c);
        if (!s)
            return nullptr;
        handle = s->Start(rec);
        if (!handle) {
            delete s;
            return nullptr;
        }
        reg.join(s);
    }
    return handle;
}

void* ZTNetStartPreview(void* connection, const ZTNetPreviewParamOld* param)
{
    if (!connection || !param)
        return nullptr;
    ZTNetPreviewParam rec;
    memset(&rec, 0, sizeof rec);
    memcpy(&rec, param, sizeof *param);
    return ZTNetStartPreviewV1(connection, &rec);
}

void ZTNetStopPreview(void* connection, void** handle)
{
    DevConnection* c = connection_of(connection);
    if (!c || !handle || !*handle)
        return;
    // From inside a callback of the handle's own preview: waiting for the
    // stream to end would wait for this very thread.
    Session* own = Session::in_callback();
    if (own && own->kind() == DevPreview::kKind && static_cast<DevPreview*>(own)->LeaveFromCallback(*handle)) {
        *handle = nullptr;
        return;
    }
    c->sessions().Reap();
    DevPreview* gone = nullptr;
    {
        SessionRegistry::Scope reg(c->sessions());
        DevPreview* p = find_owner(reg, *handle);
        if (p && p->RemoveSubscriber(*handle)) {
            reg.leave(p);
            gone = p;
        }
    }
    delete gone;
    *handle = nullptr;
}

uint64_t ZTNetGetPreviewBitRate(void* connection, void* handle)
{
    if (!handle)
        return 0;
    return with_connection(connection, uint64_t(0), [&](DevConnection& c) -> uint64_t {
        SessionRegistry::Scope reg(c.sessions());
        DevPreview* p = find_owner(reg, handle);
        return p ? p->TakeBitRate() : 0;
    });
}

int32_t ZTNetSetPreviewLatency(void* connection, void* handle, uint32_t ms)
{
    if (!handle)
        return -1;
    return with_connection(connection, int32_t(-1), [&](DevConnection& c) -> int32_t {
        SessionRegistry::Scope reg(c.sessions());
        DevPreview* p = find_owner(reg, handle);
        return p && p->SetLatency(handle, ms) ? 0 : -1;
    });
}

int32_t ZTNetForceIFrame(void* connection, int32_t channel, char stream_type)
{
    DevConnection* c = connection_of(connection);
    if (!c)
        return 0;
    uint8_t p[12] = {};
    wr32(p, uint32_t(channel));
    p[4] = uint8_t(stream_type);
    MsgHeadWrap h = make_head(msg::kForceKeyFrame, 0, 12, c->message_mode());
    MsgBuf* reply = new (std::nothrow) MsgBuf;
    if (!reply)
        return 0;
    const bool sent = c->SendAndWait(h, p, *reply, 0);
    delete reply;
    return sent ? 1 : 0;
}

int32_t ZTNetPausePreview(void) { return -1; }
int32_t ZTNetResumePreview(void) { return -1; }

} // extern "C"
