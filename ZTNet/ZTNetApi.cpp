// The flat C interface of the SDK: frame, connection and login information.
#include "Base/sl_task.h"
#include "ZTNet.h"

#include "HttpAPI/zt_http_client/cert_pins.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "conn/dev_connection.h"
#include "conn/net_call.h"
#include "HttpAPI/p2p_server/p2p_types.h"
#include "util/net_config.h"
#include "util/net_log.h"

#include <cerrno>
#include <cstring>
#include <new>

// The transport's runtime (stream clients and the P2P server client on the
// I/O pool), as zt_net_stream.h declares it.
extern "C" int zt_net_init(void*);
extern "C" int zt_net_uninit(void*);

namespace {
// The fields every older connect record shares with the current one.
template <class P>
ZTNetConnectionParam common_connect_fields(const P* p)
{
    ZTNetConnectionParam v{};
    v.address = p->address;
    v.port = p->port;
    v.user = p->user;
    v.password = p->password;
    v.reserved_value = p->reserved_value;
    v.reserved_word = p->reserved_word;
    v.user_data = p->user_data;
    v.auto_reconnect = p->auto_reconnect;
    v.alarm_callback = p->alarm_callback;
    v.subscribe_alarm = p->subscribe_alarm;
    v.status_callback_old = p->status_callback_old;
    return v;
}
} // namespace

extern "C" {

int32_t ZTNetInit(void)
{
    memset(ztnet::g_qv2p_path, 0, sizeof ztnet::g_qv2p_path);
    memset(ztnet::g_p2p_server_info, 0, sizeof ztnet::g_p2p_server_info);
    ztnet::load_ini(ztnet::exe_dir() + "/ZTNet.ini");
    // Device HTTPS certificates pinned on first use, kept beside the ini.
    zt::zt_http_set_cert_pin_file(ztnet::exe_dir() + "/ZTNetCertPins.txt");
    zt_net_init(nullptr);
    return 1;
}

void ZTNetRelease(void)
{
    // Connections the application left open end here with their sessions,
    // before the runtimes they use go.
    for (DevConnection* c : DevConnection::TakeAllLive())
        DevConnection::TearDown(c);
    // Certificates pinned in the last moments reach the file.
    zt::cert_pins::flush();
    ztnet::close_log_file();
    zt_net_uninit(nullptr);
    ztnet::p2p_release();
    // The last of the two SDKs to go: the shared pool's idle workers end now,
    // not idling on into the exit-time clean-up, where one that had drawn
    // would free the graphics library's thread data a second time.
    sl_task_end_idle();
}

void ZTNetSetLogCallback(ZTNetLogCallback callback, int level, void* user)
{
    zt_net_log_sink().set(callback, level, user);
}

void ZTNetInitLog(const ZTNetLogParam* param)
{
    if (!param)
        return;
    {
        std::lock_guard<std::mutex> lk(zt_net_log_mutex());
        if (gZTNetLogFile)
            return;
    }
    bool any = false;
    for (int i = 0; i < ztnet::kSwitchCount; ++i) {
        *ztnet::log_switches()[i] = param->switches[i] != 0;
        any = any || param->switches[i];
    }
    char path[257];
    memcpy(path, param->log_file, 256);
    path[256] = 0;
    if (any && path[0])
        ztnet::open_log_file(path);
}

uint32_t ZTNetGetLastError(void)
{
    uint32_t e = uint32_t(errno);
    return (e & 0xE1010000u) ? e : 0;
}

void ZTNetSetEncription(int32_t on)
{
    ztnet::g_encryption = uint8_t(on & 0xFF);
}

int32_t ZTNetInitQV2PPath(const char* path)
{
    if (!path)
        return 0;
    // Longer paths would not fit the store; refuse them rather than cut them.
    if (strlen(path) >= sizeof ztnet::g_qv2p_path)
        return 0;
    memset(ztnet::g_qv2p_path, 0, sizeof ztnet::g_qv2p_path);
    strcpy(ztnet::g_qv2p_path, path);
    return 1;
}

void ZTNetInitP2PServerInfo(const void* block)
{
    if (block)
        memcpy(ztnet::g_p2p_server_info, block, sizeof ztnet::g_p2p_server_info);
}

void ZTNetHttpReqDev(void) {}
int32_t ZTNetHttpReqDevStart(void) { return 0; }
void ZTNetHttpReqDevStop(void) {}

void* ZTNetConnectionStartV1(const ZTNetConnectionParam* param)
{
    if (!param || param->port > 65535 || param->port < 0)
        return nullptr;
    DevConnection* c = new (std::nothrow) DevConnection;
    if (!c)
        return nullptr;
    if (!c->StartEx(*param, false)) {
        delete c;
        return nullptr;
    }
    DevConnection::AddLive(c);
    return c;
}

void* ZTNetConnectionStart(const ZTNetConnectParam* p)
{
    if (!p)
        return nullptr;
    ZTNetConnectionParam v = common_connect_fields(p);
    return ZTNetConnectionStartV1(&v);
}

void* ZTNetConnectionStartEx(const ZTNetConnectParamEx* p)
{
    if (!p)
        return nullptr;
    ZTNetConnectionParam v = common_connect_fields(p);
    v.p2p_type = p->p2p_type;
    v.id_server = p->id_server;
    v.login_flag = p->login_flag;
    v.customer_type = p->customer_type;
    return ZTNetConnectionStartV1(&v);
}

void ZTNetConnectionStop(void** handle)
{
    if (!handle)
        return;
    DevConnection* c = connection_of(*handle);
    if (!c)
        return;
    *handle = nullptr;
    DevConnection::TearDown(c);
}

int32_t ZTNetResetConnection(void* handle) { ZTNET_CALL(handle, 0, Reset() ? 1 : 0); }

int32_t ZTNetSetIPAndPort(void** handle, const char* address, int32_t port)
{
    if (!handle)
        return 0;
    return with_connection(*handle, 0, [&](DevConnection& c) {
        c.SetAddress(address, port);
        return 1;
    });
}

int32_t ZTNetSetAutoReconect(void* handle, int32_t on)
{
    return with_connection(handle, 0, [&](DevConnection& c) {
        c.auto_reconnect = uint8_t(on & 0xFF);
        return 1;
    });
}

int32_t ZTNetGetDevInfo(void* handle, void* buffer, int32_t length)
{
    ZTNET_CALL(handle, 0, GetDevInfo(buffer, length));
}

int32_t ZTNetGetDevInfoEx(void* handle, void* buffer, int32_t length)
{
    ZTNET_CALL(handle, 0, GetDevInfoEx(buffer, length));
}

int32_t ZTNetGetHttpDevInfo(void* handle, ZTNetHttpDevInfo* buffer, int32_t length)
{
    ZTNET_CALL(handle, 0, GetHttpDevInfo(buffer, length));
}

int32_t ZTNetAlarmSubscribe(void* handle, int32_t on)
{
    ZTNET_CALL(handle, 0, AlarmSubscribe(on != 0));
}

int32_t ZTNetEnableTutkManyConnection(int32_t on)
{
    gEnableTutkManyConnection = on != 0;
    return 0;
}

void ZTNetP2PEnterBackgroundDestroy(void) {}
int32_t ZTNetCheckP2POnlineStatus(void) { return -1; }
int32_t ZTNetRegisterP2PProcessCallback(void) { return -1; }
int32_t ZTNetInitP2P(void) { return -1; }

} // extern "C"
