// The C functions of P2P tunnels.
#include "ZTNet.h"

#include "media/media_handles.h"
#include "p2p/zt_p2p_tunnel.h"

#include <cstddef>
#include <cstring>
#include <new>

static_assert(offsetof(ZTNetP2PTunnelParam, port) == 8, "port at 8");
static_assert(offsetof(ZTNetP2PTunnelParam, type) == 12, "type at 12");
static_assert(offsetof(ZTNetP2PTunnelParam, server) == 16, "server at 16");
static_assert(offsetof(ZTNetP2PTunnelParam, callback) == 24, "callback at 24");
static_assert(offsetof(ZTNetP2PTunnelParam, user) == 32, "user at 32");
static_assert(sizeof(ZTNetP2PReport) == 280, "report is 280 bytes");
static_assert(offsetof(ZTNetP2PReport, user) == 16, "user at 16");
static_assert(offsetof(ZTNetP2PReport, vid) == 24, "ids at 24");
static_assert(offsetof(ZTNetP2PReport, protocol) == 30, "protocol text at 30");

extern "C" {

void* ZTNetStartP2PTunnel(const void* param)
{
    if (!param)
        return nullptr;
    ZTNetP2PTunnelParam p;
    memcpy(&p, param, sizeof p);
    if (!p.callback)
        return nullptr;
    ZTP2PTunnel* t = new (std::nothrow) ZTP2PTunnel(p);
    if (!t)
        return nullptr;
    if (!t->Start()) {
        delete t;
        return nullptr;
    }
    media_handles::add(t, SessionKind::p2p_tunnel);
    return t;
}

void ZTNetStopP2PTunnel(void** tunnel)
{
    if (!tunnel || !*tunnel)
        return;
    // A handle stopped already (or never started) is only cleared.
    if (media_handles::take(*tunnel, SessionKind::p2p_tunnel)) {
        ZTP2PTunnel* t = static_cast<ZTP2PTunnel*>(*tunnel);
        t->Stop();
        delete t;
    }
    *tunnel = nullptr;
}

} // extern "C"
