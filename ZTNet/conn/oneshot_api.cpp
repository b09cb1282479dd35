// Push parameters and password save: a connection that sends one blob
// instead of logging in, reports the device's answer and ends.
#include "ZTNet.h"

#include "conn/dev_connection.h"
#include "conn/net_call.h"

#include <new>

namespace {

void* start_one_shot(const void* record, int mode)
{
    const auto* p = static_cast<const ZTNetOneShotParam*>(record);
    if (!p)
        return nullptr;
    DevConnection* c = new (std::nothrow) DevConnection;
    if (!c)
        return nullptr;
    // Without a blob nothing starts; the handle still stands for the stop.
    if (p->blob && p->blob_length > 0) {
        c->SetOneShot(mode, p->blob, uint32_t(p->blob_length));
        ZTNetConnectionParam cp{};
        cp.address = p->address;
        cp.port = int32_t(p->port);
        cp.user = "";
        cp.password = "";
        cp.user_data = p->user;
        cp.auto_reconnect = 1;
        cp.status_callback_old = p->status_callback;
        cp.p2p_type = int32_t(p->p2p_type);
        cp.id_server = p->id_server;
        if (p->port > 65535 || !c->StartEx(cp, false)) {
            delete c;
            return nullptr;
        }
    }
    DevConnection::AddLive(c);
    return c;
}

void stop_one_shot(void** handle)
{
    if (!handle)
        return;
    DevConnection* c = connection_of(*handle);
    *handle = nullptr;
    if (c)
        DevConnection::TearDown(c);
}

} // namespace

extern "C" {

void* ZTNetStartSendPushParam(const void* param) { return start_one_shot(param, 1); }
void ZTNetStopSendPushParam(void** handle) { stop_one_shot(handle); }
void* ZTNetStartSavePasword(const void* param) { return start_one_shot(param, 2); }
void ZTNetStopSavePasword(void** handle) { stop_one_shot(handle); }

} // extern "C"
