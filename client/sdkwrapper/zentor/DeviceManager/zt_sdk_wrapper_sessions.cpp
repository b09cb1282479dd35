// The maker's backend: abilities and rights, PTZ, device snapshots, talk,
// remote tests, upgrades, face sessions, P2P status, tunnels and the HTTP
// client, each forwarded to the device object or its session.
#include "zt_sdk_wrapper.h"

#include "authority_ability.h"
#include "zt_connection.h"
#include "zt_device.h"

#include "ZTNet.h"

#include <json/json.h>

#include <cstring>
#include <string>

namespace {

CZTDevice* device_of(void* handle) { return CZTDevice::get_device(handle); }

base_instance* session_of(void* handle)
{
    return base_instance::alive(handle) ? static_cast<base_instance*>(handle) : nullptr;
}

// Stops a device's session through its device; -5 for a null or unknown
// session and for one without device.
template <class Stop>
int stop_through_device(void* handle, Stop stop)
{
    base_instance* s = session_of(handle);
    if (!s || !s->device_)
        return -5;
    return (s->device_->*stop)(handle);
}

} // namespace

static int zt_p2p_type_number(const std::string& t)
{
    static const struct { const char* word; int number; } table[] = {
        {"ip", 0}, {"id", 1}, {"tutk", 2}, {"vantic", 4}, {"norlo", 5}, {"ztnorlo", 7}, {"ddns", 23}};
    for (const auto& e : table)
        if (t == e.word)
            return e.number;
    return 0;
}

extern "C" {

int zt_has_authority(void* device, const char* json)
{
    return device ? ztbackend::has_authority(*device_of(device), json) : 0;
}

int zt_has_ability(void* device, const char* json)
{
    return device ? ztbackend::has_ability(*device_of(device), json) : 0;
}

int zt_ptz_control(void* device, const char* json)
{
    return device ? device_of(device)->ptz_operation(json) : -4;
}

int zt_new_ptz_control(void* device, const char* json)
{
    return device ? device_of(device)->new_ptz_operation(json) : -4;
}

int zt_capture_picture_from_device(void* device, const char* json)
{
    return device ? device_of(device)->capture_picture_from_device(json) : -4;
}

void* zt_start_talk_to_device(void* device, const char* json, qt_status_callback callback, void* user)
{
    return device ? device_of(device)->start_talk(json, callback, user) : nullptr;
}

void* zt_start_talk_to_channel(void* device, const char* json, qt_status_callback callback, void* user)
{
    return device ? device_of(device)->start_talk(json, callback, user) : nullptr;
}

int zt_stop_talk(void* session)
{
    return stop_through_device(session, &CZTDevice::stop_talk);
}

int zt_remote_test(void* device, unsigned type, const char* json, qt_remote_test_callback callback, void* user)
{
    return device ? device_of(device)->remote_test(type, json, callback, user) : -4;
}

void* zt_start_upgrade(void* device, const char* json, qt_upgrade_callback callback, void* user)
{
    return device ? device_of(device)->start_upgrade(json, callback, user) : nullptr;
}

int zt_stop_upgrade(void* handle)
{
    return stop_through_device(handle, &CZTDevice::stop_upgrade);
}

void* zt_start_human_face_alarm_report(const human_face_alarm_report_param* param)
{
    if (!param || !param->device)
        return nullptr;
    return device_of(param->device)->start_human_face_alarm_report(param);
}

int zt_stop_human_face_alarm_report(void* session)
{
    return stop_through_device(session, &CZTDevice::stop_human_face_alarm_report);
}

void* zt_start_human_face_param(const human_face_param* param)
{
    if (!param || !param->device)
        return nullptr;
    return device_of(param->device)->start_human_face_param(param);
}

int zt_send_human_face_param(void* session, const char* data, int length)
{
    base_instance* s = session_of(session);
    if (!s)
        return -5;
    return s->send_human_face_param(data, length);
}

int zt_stop_human_face_param(void* session)
{
    return stop_through_device(session, &CZTDevice::stop_human_face_param);
}

void* zt_start_p2p_tunnel(const char* json, qt_status_callback callback, void* user)
{
    return CZTDevice::start_p2p_tunnel(json, callback, user);
}

int zt_stop_p2p_tunnel(void* handle)
{
    return CZTDevice::stop_p2p_tunnel(handle);
}

void* zt_start_http_client(const http_client_param* param)
{
    return CZTDevice::start_http_client(param);
}

int zt_stop_http_client(void* handle)
{
    return CZTDevice::stop_http_client(handle);
}

// ----------------------------------------------------------------------------- P2P status and resources

int zt_check_p2p_status(const char* json, qt_status_callback callback, void* user)
{
    Json::Value req;
    if (!ztbackend::json_parse(json, req) || !req.isObject())
        return -3;
    const std::string id = req["p2p id"].isString() ? req["p2p id"].asString() : std::string();
    const std::string type = req["p2p type"].isString() ? req["p2p type"].asString() : std::string();
    const uint32_t timeout = req["time out"].isUInt() ? req["time out"].asUInt() : 0;
    if (id.empty() || !callback || timeout == 0 || type.empty())
        return -14;
    (void)zt_p2p_type_number(type);
    // The network SDK of this system answers the online check with a
    // failure, before any request is made of it.
    int32_t status = -1;
    if (ZTNetCheckP2POnlineStatus() != 0)
        return -1;
    Json::Value v(Json::objectValue);
    v["status"] = status;
    callback(ztbackend::json_text(v).c_str(), user);
    return status == 0 ? 0 : -1;
}

int zt_init_p2p_resource_manual(const char* json)
{
    Json::Value req;
    if (!ztbackend::json_parse(json, req) || !req.isObject())
        return -3;
    const std::string type = req["p2p type"].isString() ? req["p2p type"].asString() : std::string();
    if (type.empty())
        return -14;
    (void)zt_p2p_type_number(type);
    return ZTNetInitP2P() == 0 ? 0 : -1;
}

int zt_register_p2p_process_callback(qt_status_callback callback, void* user)
{
    (void)callback;
    (void)user;
    return ZTNetRegisterP2PProcessCallback() == 0 ? 0 : -1;
}

int zt_enable_tutk_many_connection(int on)
{
    return ZTNetEnableTutkManyConnection(on) == 0 ? 0 : -1;
}

int zt_destroy_p2p_resource_enter_background(void)
{
    ZTNetP2PEnterBackgroundDestroy();
    return 0;
}

} // extern "C"
