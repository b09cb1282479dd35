#include "onvif_device.h"

#include "ZTOnvif.h"

#include <json/json.h>

#include <cstring>
#include <vector>

// --------------------------------------------------------------------------- device

CONVIFDevice::CONVIFDevice() = default;

CONVIFDevice::~CONVIFDevice() { logout(); }

int CONVIFDevice::login(const device_login_param* param)
{
    logout();
    return connection_.login(param);
}

int CONVIFDevice::logout()
{
    {
        std::lock_guard<std::mutex> lk(mutex_);
        for (auto& kv : sessions_) {
            kv.second->stop();
            delete kv.second;
        }
        sessions_.clear();
    }
    connection_.logout();
    return 0;
}

size_t CONVIFDevice::session_count()
{
    std::lock_guard<std::mutex> lk(mutex_);
    return sessions_.size();
}

onvif_base_instance* CONVIFDevice::start_preview(const _preview_param_* param)
{
    auto* s = new onvif_preview(this, connection_.sdk_handle());
    if (s->start(param) != 0) {
        delete s;
        return nullptr;
    }
    std::lock_guard<std::mutex> lk(mutex_);
    sessions_.emplace(s, s);
    return s;
}

int CONVIFDevice::stop_preview(onvif_base_instance* session)
{
    stop_session(session);
    return 0;
}

int CONVIFDevice::stop_session(onvif_base_instance* session)
{
    if (!session)
        return 0;
    onvif_base_instance* found = nullptr;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        auto it = sessions_.find(session);
        if (it != sessions_.end()) {
            found = it->second;
            sessions_.erase(it);
        }
    }
    if (found) {
        found->stop();
        delete found;
    }
    return 0;
}

namespace {
// Without a terminating zero; the caller's buffer is zero-filled.
int copy_pages(const std::string& text, char* buffer, int length)
{
    if (!buffer || length < 0 || text.size() > size_t(length))
        return -6;
    std::memcpy(buffer, text.data(), text.size());
    return 0;
}
} // namespace

int CONVIFDevice::get_device_pages(char* buffer, int length)
{
    ONVIF_PAGE_S p;
    std::memset(&p, 0, sizeof p);
    if (!ZTOnvifGetDevPages(connection_.sdk_handle(), &p))
        return -1;
    Json::Value v(Json::objectValue);
    v["sub stream"] = p.sub_stream != 0;
    v["mobile stream"] = p.mobile_stream != 0;
    v["sub stream page"] = p.sub_stream_page != 0;
    v["mobile stream page"] = p.mobile_stream_page != 0;
    v["live page"] = p.live_page != 0;
    v["admin login"] = p.admin_login != 0;
    return copy_pages(onvif_util::text(v), buffer, length);
}

int CONVIFDevice::get_service_pages(char* buffer, int length)
{
    Onvif_ser_s s;
    std::memset(&s, 0, sizeof s);
    if (!ZTOnvifGetServices(connection_.sdk_handle(), &s))
        return -1;
    Json::Value v(Json::objectValue);
    v["FirmwareUpgrade"] = s.firmware_upgrade != 0;
    v["SupportOSD"] = s.osd != 0;
    return copy_pages(onvif_util::text(v), buffer, length);
}

int CONVIFDevice::alarm_subcribe(bool on)
{
    return ZTOnvifAlarmSubscribe(connection_.sdk_handle(), on ? 1 : 0) != 0 ? 0 : -1;
}

// --------------------------------------------------------------------------- PTZ

namespace {
int normal_command(const std::string& op)
{
    static const struct {
        const char* word;
        int command;
    } table[] = {{"up", 1},          {"down", 2},        {"left", 3},        {"right", 4},
                 {"up left", 5},     {"up right", 6},    {"down left", 7},   {"down right", 8},
                 {"zoom in", 11},    {"zoom out", 12},   {"focus near", 13}, {"focus far", 14},
                 {"iris open", 15},  {"iris close", 16}, {"auto scan", 21},  {"scan line", 51}};
    for (const auto& e : table)
        if (op == e.word)
            return e.command;
    return 0;
}

int send_ptz(void* device, int command, PTZControlReq& req)
{
    return ZTOnvifPTZControl(device, command, &req) == 1 ? 0 : -1;
}
} // namespace

int onvif_ptz_control_impl::operator()(const char* json, void* device) const
{
    Json::Value req;
    if (!onvif_util::parse(json, req) || !req.isObject())
        return -3;
    const std::string type = onvif_util::text_of(req, "ptz type");
    PTZControlReq r;
    std::memset(&r, 0, sizeof r);
    if (type == "normal") {
        const uint32_t channel = uint32_t(onvif_util::int_of(req, "channel"));
        const int32_t speed = int32_t(onvif_util::int_of(req, "speed"));
        const int command = normal_command(onvif_util::text_of(req, "operation"));
        if (!device || int32_t(channel) < 0 || command == 0)
            return -12;
        r.channel = channel;
        r.arg1 = onvif_util::text_of(req, "flag") == "stop" ? 1 : 0;
        r.arg2 = uint32_t(speed);
        return send_ptz(device, command, r);
    }
    if (type == "preset") {
        const int32_t channel = int32_t(onvif_util::int_of(req, "channel"));
        const int32_t index = int32_t(onvif_util::int_of(req, "index"));
        const std::string op = onvif_util::text_of(req, "operation");
        const int command = op == "set" ? 91 : op == "clear" ? 92 : op == "call" ? 93 : 0;
        if (!command || !device || channel < 0)
            return -12;
        r.channel = uint32_t(channel);
        r.arg1 = uint32_t(index + 1);
        return send_ptz(device, command, r);
    }
    if (type == "cruise") {
        const uint32_t channel = uint32_t(onvif_util::int_of(req, "channel"));
        if (!device || int32_t(channel) < 0)
            return -12;
        r.channel = channel;
        r.arg1 = onvif_util::text_of(req, "flag") == "stop" ? 1 : 0;
        r.arg2 = 1;
        const uint32_t time = uint32_t(onvif_util::int_of(req, "time"));
        const uint32_t speed = uint32_t(onvif_util::int_of(req, "speed"));
        std::memcpy(r.area, &time, 4);
        std::memcpy(r.area + 4, &speed, 4);
        return send_ptz(device, 51, r);
    }
    return -3;
}

// --------------------------------------------------------------------------- snapshot

int onvif_capture_from_device::operator()(const char* json, void* device)
{
    Json::Value req;
    if (!onvif_util::parse(json, req) || !req.isObject())
        return -3;
    const uint32_t channel = uint32_t(onvif_util::int_of(req, "channel"));
    const std::string name = onvif_util::text_of(req, "picture name");
    if (!device)
        return -13;
    ZTNetDevCaptureParam p;
    std::memset(&p, 0, sizeof p);
    p.channel = channel;
    std::memcpy(p.path, name.data(), name.size() < sizeof p.path ? name.size() : sizeof p.path);
    p.path[sizeof p.path - 1] = 0;
    p.option1 = 8;
    last_result = ZTOnvifAsyncCapture(device, &p);
    return last_result != 0 ? 0 : -1;
}

// --------------------------------------------------------------------------- search

std::atomic<bool> onvif_search_modify::bsearch_{false};
void* onvif_search_modify::search_device_handle_ = nullptr;

namespace {
struct search_context {
    qt_status_callback callback;
    void* user;
};
std::mutex s_search_mutex;
search_context* s_search_context = nullptr; // the running search's, until its end or stop
} // namespace

std::string onvif_search_modify::reply_text(const SearchDevRsp& d)
{
    auto text = [](const char* s, size_t n) { return std::string(s, strnlen(s, n)); };
    Json::Value v(Json::objectValue);
    v["ip"] = text(d.ip, sizeof d.ip);
    v["netmask"] = text(d.netmask, sizeof d.netmask);
    v["gateway"] = text(d.gateway, sizeof d.gateway);
    v["dns1"] = text(d.dns1, sizeof d.dns1);
    v["dns2"] = text(d.dns2, sizeof d.dns2);
    v["media port"] = Json::UInt(uint32_t(d.media_port));
    v["web port"] = Json::UInt(uint32_t(d.web_port));
    const int32_t mode = d.addressing_mode;
    v["network mode"] = mode == 0 ? "dhcp" : mode == 1 ? "pppoe" : mode == 2 ? "static" : "unknown";
    v["device type"] = text(d.device_type, sizeof d.device_type);
    v["device type ull"] = Json::UInt64(d.device_type_number);
    v["device version"] = text(d.firmware, sizeof d.firmware);
    // The camera's own name (its "name" scope) before its maker's.
    const std::string own = text(d.onvif_name, sizeof d.onvif_name);
    v["device name"] = own.empty() ? text(d.device_name, sizeof d.device_name) : own;
    v["mac addr"] = text(d.mac, sizeof d.mac);
    v["channel number"] = Json::UInt(uint32_t(d.channels));
    const unsigned char first = static_cast<unsigned char>(d.p2p_id[0]);
    const bool alnum = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9');
    v["p2p id"] = alnum ? text(d.p2p_id, sizeof d.p2p_id) : std::string();
    return onvif_util::text(v);
}

int onvif_search_modify::search_device_start(const char*, qt_status_callback callback, void* user)
{
    if (!callback || !user)
        return -1;
    // One search at a time: a second start ends the first (and frees it).
    search_device_stop();
    auto* ctx = new search_context{callback, user};
    {
        std::lock_guard<std::mutex> lk(s_search_mutex);
        s_search_context = ctx;
    }
    bsearch_.store(true);
    ZTNetSearchDevParam p;
    std::memset(&p, 0, sizeof p);
    p.callback = &onvif_search_modify::search_device_callback_process;
    p.user = ctx;
    void* h = ZTOnvifSearchDevStart(&p);
    if (!h) {
        std::lock_guard<std::mutex> lk(s_search_mutex);
        if (s_search_context == ctx) {
            s_search_context = nullptr;
            delete ctx;
        }
    }
    search_device_handle_ = h;
    return 0;
}

int onvif_search_modify::search_device_stop()
{
    if (!bsearch_.load())
        return 0;
    // No reply reaches the context once the SDK's stop has returned.
    ZTOnvifSearchDevStop(&search_device_handle_);
    std::lock_guard<std::mutex> lk(s_search_mutex);
    delete s_search_context;
    s_search_context = nullptr;
    return 0;
}

void onvif_search_modify::search_device_callback_process(SearchDevRsp* reply, void* context)
{
    auto* ctx = static_cast<search_context*>(context);
    if (!ctx || !bsearch_.load() || !ctx->callback)
        return;
    if (reply) {
        const std::string text = reply_text(*reply);
        ctx->callback(text.c_str(), ctx->user);
        return;
    }
    ctx->callback(nullptr, ctx->user);
    std::lock_guard<std::mutex> lk(s_search_mutex);
    if (s_search_context == ctx) {
        s_search_context = nullptr;
        delete ctx;
    }
}

void CONVIFDevice::send_msg_to_web(int id, int kind, const std::string& json, void*)
{
    web_msg_callback cb = web_msg_.load();
    if (kind == 7 && cb)
        cb(id, json.c_str(), web_user_.load());
}

void CONVIFDevice::send_msg_to_web(int id, int kind, void*)
{
    web_msg_callback cb = web_msg_.load();
    if (kind == 7 && cb)
        cb(id, nullptr, web_user_.load());
}
