#include "onvif_connection.h"
#include "ztdebuglog.h"

#include "zt_connection.h" // the login reply layout shared with the maker's devices

#include "ZTOnvif.h"

#include <json/json.h>

#include <QtDebug>

#include <cstdio>
#include <cstring>
#include <vector>

std::mutex onvif_connection::s_conn_mutex;
std::map<onvif_connection*, void*> onvif_connection::s_onvifDevs;
std::map<onvif_connection*, onvif_connection::pending_param*> onvif_connection::s_onvifParam;

namespace {

// Parameter queries share the registry and the reply texts: one at a time.
std::mutex s_param_mutex;

uint32_t u32_at(const uint8_t* p, size_t o)
{
    uint32_t v;
    std::memcpy(&v, p + o, 4);
    return v;
}
uint16_t u16_at(const uint8_t* p, size_t o)
{
    uint16_t v;
    std::memcpy(&v, p + o, 2);
    return v;
}
uint64_t u64_at(const uint8_t* p, size_t o)
{
    uint64_t v;
    std::memcpy(&v, p + o, 8);
    return v;
}
void put_u32(uint8_t* p, size_t o, uint32_t v) { std::memcpy(p + o, &v, 4); }
void put_u16(uint8_t* p, size_t o, uint16_t v) { std::memcpy(p + o, &v, 2); }
std::string text_at(const uint8_t* p, size_t o, size_t size)
{
    const char* s = reinterpret_cast<const char*>(p + o);
    return std::string(s, strnlen(s, size));
}

// Copies the text with a terminating zero when it is shorter than the buffer.
int copy_out(const std::string& text, char* buffer, int length)
{
    if (!buffer || length <= 0 || text.size() >= size_t(length))
        return -6;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

constexpr size_t kBaseSize = 700, kLiveSize = 1696, kUpgradeSize = 280, kNetworkSize = 460, kGeneralSize = 96;
constexpr size_t kExArea = 464;

Json::Value network_object(const uint8_t* r)
{
    Json::Value d(Json::objectValue);
    d["IPAddr"] = onvif_util::byteToQString(r + 4, 4);
    d["NetMask"] = onvif_util::byteToQString(r + 8, 4);
    d["GateWay"] = onvif_util::byteToQString(r + 12, 4);
    d["Port"] = Json::UInt(u32_at(r, 16));
    d["WebPort"] = Json::UInt(u32_at(r, 20));
    d["NetworkMode"] = Json::UInt(r[24]);
    d["dns1"] = onvif_util::byteToQString(r + 28, 4);
    d["EnableDHCP"] = Json::UInt(r[268]);
    return d;
}

Json::Value general_object(const uint8_t* r)
{
    Json::Value d(Json::objectValue);
    d["TimeZone"] = text_at(r, 0, 16);
    d["DateTimeType"] = int(int8_t(r[16]));
    d["DaylightSavings"] = int(int8_t(r[17]));
    d["SyncTime"] = int(int16_t(u16_at(r, 18)));
    d["Year"] = int(int32_t(u32_at(r, 20)));
    d["Month"] = int(int8_t(r[24]));
    d["Day"] = int(int8_t(r[25]));
    d["Hour"] = int(int8_t(r[26]));
    d["Second"] = int(int8_t(r[27]));
    d["Minute"] = int(int8_t(r[28]));
    d["HostMode"] = int(int8_t(r[30]));
    d["NTPServer"] = text_at(r, 32, kGeneralSize - 32);
    return d;
}

// The SDK's failed parameter call as the facade's result: -1 is the device's refusal.
int failure_of(int sdk_result)
{
    return sdk_result == -1 ? QT_PARAM_REFUSED : -1;
}

} // namespace

// --------------------------------------------------------------------------- JSON helpers

namespace onvif_util {

bool parse(const char* text, Json::Value& out) { return ztbackend::json_parse(text, out); }
std::string text(const Json::Value& v) { return ztbackend::json_text(v); }

static const Json::Value& member(const Json::Value& v, const char* key)
{
    static const Json::Value none;
    return v.isObject() && v.isMember(key) ? v[key] : none;
}
std::string text_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = member(v, key);
    return m.isString() ? m.asString() : std::string();
}
int64_t int_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = member(v, key);
    if (m.isBool())
        return m.asBool() ? 1 : 0;
    if (m.isInt64())
        return m.asInt64();
    if (m.isUInt64())
        return int64_t(m.asUInt64());
    if (m.isDouble())
        return int64_t(m.asDouble());
    return 0;
}
bool bool_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = member(v, key);
    if (m.isBool())
        return m.asBool();
    return m.isNumeric() && m.asDouble() != 0;
}

std::string byteToQString(const uint8_t* bytes, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += '.';
        out += std::to_string(unsigned(bytes[i]));
    }
    return out;
}

void QStringTobyte(const std::string& text, uint8_t bytes[4])
{
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        unsigned v = 0;
        bool number = !part.empty() && part.size() <= 10;
        for (char c : part)
            if (c < '0' || c > '9')
                number = false;
        if (number)
            v = unsigned(std::stoul(part));
        bytes[i] = uint8_t(v);
        if (dot == std::string::npos)
            return;
        start = dot + 1;
    }
}

} // namespace onvif_util

// --------------------------------------------------------------------------- connection

onvif_connection::onvif_connection()
{
    std::memset(info_, 0, sizeof info_);
    std::memset(online_, 0, sizeof online_);
}

onvif_connection::~onvif_connection()
{
    logout();
    std::lock_guard<std::mutex> pk(s_param_mutex);
    auto it = s_onvifParam.find(this);
    if (it != s_onvifParam.end()) {
        delete it->second;
        s_onvifParam.erase(it);
    }
}

const char* onvif_connection::status_text(uint32_t code)
{
    switch (code) {
    case 0: return "connecting";
    case 2:
    case 3:
    case 4: return "close";
    case 101: return "success";
    case 102: return "user logined";
    case 103:
    case 104: return "user or password error";
    case 106: return "user no right";
    case 107: return "ip filter";
    case 108: return "max user";
    case 110: return "user disabled";
    case 111: return "force change password";
    case 112: return "force close brower";
    case 113: return "forbidden ip";
    case 121: return "p2p mode";
    case 122: return "relay mode";
    default: return "";
    }
}

int onvif_connection::login(const device_login_param* param)
{
    logout();
    Json::Value req;
    if (!param || !onvif_util::parse(param->json, req) || !req.isObject())
        return -3;
    auto_send_ = onvif_util::bool_of(req, "disable auto send msg");
    const std::string address = onvif_util::text_of(req, "ip or id");
    const std::string user = onvif_util::text_of(req, "user");
    const std::string password = onvif_util::text_of(req, "password");

    ZTNetConnectionParam c;
    std::memset(&c, 0, sizeof c);
    c.address = address.c_str();
    c.port = int32_t(onvif_util::int_of(req, "media port"));
    c.user = user.c_str();
    c.password = password.c_str();
    c.user_data = this;
    c.auto_reconnect = 1;
    c.alarm_callback = &onvif_connection::alarm_callback_fun;
    c.subscribe_alarm = 1;
    c.status_callback_old = &onvif_connection::connect_callback_fun;

    // Held across the start: a status the SDK delivers before the start has
    // returned waits for the registration instead of being dropped.
    std::lock_guard<std::mutex> lk(s_conn_mutex);
    status_callback_ = param->status_callback;
    report_callback_ = param->json_report_callback;
    user_ = param->user;
    std::memset(online_, 0, sizeof online_);
    std::memset(info_, 0, sizeof info_);
    void* h = ZTOnvifConnectionStart(&c);
    handle_.store(h);
    s_onvifDevs.emplace(this, h);
    logged_in_ = h != nullptr;
    return h ? 0 : -1;
}

int onvif_connection::logout()
{
    void* h = nullptr;
    {
        std::lock_guard<std::mutex> lk(s_conn_mutex);
        s_onvifDevs.erase(this);
        logged_in_ = false;
        h = handle_.exchange(nullptr);
        status_callback_ = nullptr;
        user_ = nullptr;
    }
    // After the mutex: the stop waits for the SDK's I/O thread, which may be
    // waiting for the mutex in a callback of this connection.
    if (h)
        ZTOnvifConnectionStop(&h);
    return 0;
}

void onvif_connection::refresh_device_info()
{
    std::memset(info_, 0, sizeof info_);
    std::memset(info_ + 120, 0x0F, 40);
    if (ZTOnvifGetDevInfo(handle_.load(), info_, kInfoSize)) {
        if (info_[166] == 1) {
            put_u32(info_, 0, 0x00010100u);
            put_u32(info_, 4, 0x4B480401u);
        } else {
            put_u32(info_, 0, 0x00120105u);
            put_u32(info_, 4, 0x5A540305u);
        }
    }
}

Json::Value onvif_connection::login_reply(const uint8_t info[kInfoSize])
{
    Json::Value r = ztbackend::connection::login_reply(info);
    r.removeMember("DeviceName2");
    return r;
}

std::string onvif_connection::get_login_rsp()
{
    uint8_t copy[kInfoSize];
    {
        std::lock_guard<std::mutex> lk(s_conn_mutex);
        std::memcpy(copy, info_, kInfoSize);
    }
    Json::Value r = login_reply(copy);
    // The camera's second profile is the channel's sub stream.
    ONVIF_PAGE_S pages;
    std::memset(&pages, 0, sizeof pages);
    if (void* h = handle_.load())
        if (ZTOnvifGetDevPages(h, &pages))
            r["OnvifSubStream"] = pages.sub_stream != 0;
    return onvif_util::text(r);
}

uint32_t onvif_connection::high_type()
{
    std::lock_guard<std::mutex> lk(s_conn_mutex);
    return u32_at(info_, 4);
}

unsigned onvif_connection::channel_number()
{
    std::lock_guard<std::mutex> lk(s_conn_mutex);
    return info_[166];
}

void onvif_connection::connect_callback_fun(uint32_t code, void* user)
{
    std::lock_guard<std::mutex> lk(s_conn_mutex);
    auto* c = static_cast<onvif_connection*>(user);
    if (s_onvifDevs.count(c))
        c->connect_callback_process(code);
}

void onvif_connection::connect_callback_process(uint32_t code)
{
    if (!logged_in_ || !status_callback_)
        return;
    if (code == 101)
        refresh_device_info();
    const char* text = status_text(code);
    if (*text) {
        Json::Value v(Json::objectValue);
        v["status"] = text;
        status_callback_(onvif_util::text(v).c_str(), user_);
    }
    if (code == 101 && report_callback_) {
        Json::Value a(Json::arrayValue);
        const unsigned n = info_[166];
        for (unsigned i = 0; i < n && i < unsigned(kMaxChannels); ++i) {
            Json::Value o(Json::objectValue);
            o["online"] = true;
            a.append(o);
            online_[i] = 1;
        }
        if (!a.empty())
            report_callback_("ZTSDKChannelStatus", onvif_util::text(a).c_str(), user_);
    }
}

void onvif_connection::alarm_callback_fun(uint16_t kind, void* data, uint32_t length, void* user)
{
    std::lock_guard<std::mutex> lk(s_conn_mutex);
    auto* c = static_cast<onvif_connection*>(user);
    if (s_onvifDevs.count(c) && c->logged_in_ && c->report_callback_) {
        c->process_alarm_to_json(kind, data, length);
        c->process_channel_status(kind, data, length);
    }
}

void onvif_connection::alarm_callback_process(uint16_t kind, const void* data, uint32_t length)
{
    if (!logged_in_ || !report_callback_)
        return;
    process_alarm_to_json(kind, data, length);
    process_channel_status(kind, data, length);
}

void onvif_connection::process_alarm_to_json(uint16_t kind, const void* data, uint32_t length)
{
    if (kind != 191)
        return;
    uint8_t area[616];
    std::memset(area, 0, sizeof area);
    if (data)
        std::memcpy(area, data, length < sizeof area ? length : sizeof area);
    int32_t status;
    std::memcpy(&status, area + 4, 4);
    char time[64];
    std::snprintf(time, sizeof time, "%02d-%02d-%04d %02d:%02d:%02d", area[10], area[11], unsigned(u16_at(area, 8)),
                  area[12], area[13], area[14]);
    Json::Value o(Json::objectValue);
    o["Channel"] = 0;
    o["Status"] = status;
    o["AlarmTime"] = time;
    Json::Value a(Json::arrayValue);
    a.append(o);
    if (logged_in_ && report_callback_) {
        report_callback_("MsgMotionAlarm", onvif_util::text(a).c_str(), user_);
        qCDebug(ztDebugLog) << "onvif alarm:" << "MsgMotionAlarm" << "time:" << time;
    }
}

void onvif_connection::process_channel_status(uint16_t kind, const void* data, uint32_t length)
{
    refresh_device_info();
    if (!data || kind != 611)
        return;
    const char* text = static_cast<const char*>(data);
    Json::Value v;
    if (!ztbackend::json_parse(text, strnlen(text, length), v) || !v.isObject())
        return;
    const Json::Value& list = v["data"];
    Json::Value a(Json::arrayValue);
    const unsigned n = info_[166];
    for (unsigned i = 0; i < n; ++i) {
        int64_t s = 0;
        if (list.isArray() && i < list.size())
            s = onvif_util::int_of(list[i], "ChnStatus");
        Json::Value o(Json::objectValue);
        o["online"] = s == 2 ? 1 : 0;
        a.append(o);
    }
    if (!a.empty() && logged_in_ && report_callback_)
        report_callback_("ZTSDKChannelStatusEx", onvif_util::text(a).c_str(), user_);
}

// --------------------------------------------------------------------------- parameters

void onvif_connection::param_callback(void* record, void* user)
{
    auto* p = static_cast<pending_param*>(user);
    if (!p || !p->connection || !record)
        return;
    // The caller of the query holds s_param_mutex (same thread).
    auto it = s_onvifParam.find(p->connection);
    if (it == s_onvifParam.end() || it->second != p)
        return;
    p->connection->fill_param(p->page, static_cast<const uint8_t*>(record));
}

void onvif_connection::param_struct_callback(void* record, void* user, uint32_t)
{
    param_callback(record, user);
}

void onvif_connection::fill_param(uint32_t page, const uint8_t* record)
{
    size_t size = page == 502 ? kBaseSize : page == 573 ? kLiveSize : page == 331 ? kUpgradeSize : 0;
    Json::Value d;
    if (size) {
        std::vector<uint8_t> r(size, 0);
        const size_t own = u32_at(record, 0);
        std::memcpy(r.data(), record, own < size ? own : size);
        const uint8_t* b = r.data();
        d = Json::Value(Json::objectValue);
        if (page == 502) {
            d["DeviceName"] = text_at(b, 4, size - 4);
            d["SoftwareVer"] = text_at(b, 117, size - 117);
            d["HardwareVer"] = text_at(b, 153, size - 153);
            d["SerialNumberEX"] = text_at(b, 517, size - 517);
            d["IpAddr"] = text_at(b, 225, size - 225);
            d["WebPort"] = Json::UInt(u32_at(b, 252));
            d["MacAddr"] = text_at(b, 81, size - 81);
        } else if (page == 573) {
            d["ChnName"] = text_at(b, 16, size - 16);
            d["DateMode"] = Json::UInt(b[58] >> 4);
            d["TimeMode"] = Json::UInt(b[58] & 15);
            d["ShowDateTimeFlag"] = Json::UInt(b[57]);
            d["ShowChnNameFlag"] = Json::UInt(b[56]);
            d["DateTimePosX"] = Json::UInt(u16_at(b, 12));
            d["DateTimePosY"] = Json::UInt(u16_at(b, 14));
            d["ChnNamePosX"] = Json::UInt(u16_at(b, 8));
            d["ChnNamePosY"] = Json::UInt(u16_at(b, 10));
        } else {
            d["UploadDelay"] = Json::UInt64(u64_at(b, 8));
            d["ExpectedDownTime"] = Json::UInt64(u64_at(b, 16));
            d["url"] = text_at(b, 24, size - 24);
        }
    }
    Json::Value out(Json::objectValue);
    out["data"] = d;
    param_reply_ = onvif_util::text(out);
}

int onvif_connection::query_param(const char* request, char* buffer, int length)
{
    Json::Value req;
    if (!onvif_util::parse(request, req) || !req.isObject())
        return -3;
    const std::string type = onvif_util::text_of(req, "type");
    std::lock_guard<std::mutex> pk(s_param_mutex);
    for (auto& kv : s_onvifParam)
        delete kv.second;
    s_onvifParam.clear();
    param_reply_.clear();
    void* h = handle_.load();

    if (onvif_util::int_of(req, "flag") != 0) {
        const uint32_t page = type == "NetworkParam" ? 511 : type == "GeneralParam" ? 524 : 0;
        uint8_t area[kExArea];
        std::memset(area, 0, sizeof area);
        ZTNetQueryParamParamEx q;
        std::memset(&q, 0, sizeof q);
        q.type = page;
        if (page) {
            q.struct_buffer = area;
            // The area's own size: the SDK copies up to this many bytes into it.
            q.struct_size = uint32_t(sizeof area);
        }
        if (const int rc = h ? ZTOnvifQueryParamEx(h, &q) : 0; rc != 1)
            return failure_of(rc);
        Json::Value out(Json::objectValue);
        out["data"] = page == 511 ? network_object(area) : page == 524 ? general_object(area) : Json::Value();
        return copy_out(onvif_util::text(out), buffer, length);
    }

    if (type == "Upgrade") {
        // The SDK's query of the firmware page only reads it; the upgrade is
        // started (and its upload address learnt) by a set of the page.
        uint8_t rec[kUpgradeSize];
        std::memset(rec, 0, sizeof rec);
        put_u32(rec, 0, uint32_t(kUpgradeSize));
        ZTNetSetParamParam s;
        std::memset(&s, 0, sizeof s);
        s.type = 331;
        s.record = rec;
        if (const int rc = h ? ZTOnvifSetParam(h, &s) : 0; rc != 1)
            return failure_of(rc);
        Json::Value d(Json::objectValue);
        d["UploadDelay"] = Json::UInt64(u64_at(rec, 8));
        d["ExpectedDownTime"] = Json::UInt64(u64_at(rec, 16));
        d["url"] = text_at(rec, 24, kUpgradeSize - 24);
        Json::Value out(Json::objectValue);
        out["data"] = d;
        return copy_out(onvif_util::text(out), buffer, length);
    }
    const uint32_t page = type == "BaseParam" ? 502 : type == "LiveParam" ? 573 : 0;
    auto* pending = new pending_param{this, page};
    s_onvifParam[this] = pending;
    ZTNetQueryParamParam q;
    std::memset(&q, 0, sizeof q);
    q.type = page;
    if (page == 502)
        q.struct_callback = &onvif_connection::param_struct_callback;
    else if (page == 573 || page == 331)
        q.list_callback = &onvif_connection::param_callback;
    q.user = pending;
    if (const int rc = h ? ZTOnvifQueryParam(h, &q) : 0; rc != 1)
        return failure_of(rc);
    return copy_out(param_reply_, buffer, length);
}

int onvif_connection::set_param(const char* request)
{
    Json::Value req;
    if (!onvif_util::parse(request, req) || !req.isObject())
        return -3;
    const std::string type = onvif_util::text_of(req, "type");
    ZTNetSetParamParam s;
    std::memset(&s, 0, sizeof s);
    std::vector<uint8_t> rec;
    if (type == "LiveParam") {
        s.type = 573;
        rec.assign(kLiveSize, 0);
        put_u32(rec.data(), 0, uint32_t(kLiveSize));
        const std::string name = onvif_util::text_of(req, "ChnName");
        std::memcpy(rec.data() + 16, name.data(), name.size() < 24 ? name.size() : 24);
        rec[58] = uint8_t(((onvif_util::int_of(req, "DateMode") & 15) << 4) | (onvif_util::int_of(req, "TimeMode") & 15));
        rec[57] = uint8_t(onvif_util::int_of(req, "ShowDateTimeFlag"));
        rec[56] = uint8_t(onvif_util::int_of(req, "ShowChnNameFlag"));
        put_u16(rec.data(), 12, uint16_t(onvif_util::int_of(req, "DateTimePosX")));
        put_u16(rec.data(), 14, uint16_t(onvif_util::int_of(req, "DateTimePosY")));
        put_u16(rec.data(), 8, uint16_t(onvif_util::int_of(req, "ChnNamePosX")));
        put_u16(rec.data(), 10, uint16_t(onvif_util::int_of(req, "ChnNamePosY")));
        s.list = rec.data();
        s.list_count = 1;
    } else if (type == "Restore") {
        s.type = 521;
    } else if (type == "Reboot") {
        s.type = 303;
    } else if (type == "NetworkParam") {
        s.type = 511;
        rec.assign(kNetworkSize, 0);
        put_u32(rec.data(), 0, uint32_t(kNetworkSize));
        onvif_util::QStringTobyte(onvif_util::text_of(req, "NetMask"), rec.data() + 8);
        onvif_util::QStringTobyte(onvif_util::text_of(req, "IPAddr"), rec.data() + 4);
        onvif_util::QStringTobyte(onvif_util::text_of(req, "dns1"), rec.data() + 28);
        onvif_util::QStringTobyte(onvif_util::text_of(req, "GateWay"), rec.data() + 12);
        rec[24] = uint8_t(onvif_util::int_of(req, "NetworkMode"));
        put_u32(rec.data(), 20, uint32_t(onvif_util::int_of(req, "WebPort")));
        put_u32(rec.data(), 16, uint32_t(onvif_util::int_of(req, "Port")));
        s.record = rec.data();
    }
    void* h = handle_.load();
    if (!h)
        return -1;
    const int rc = ZTOnvifSetParam(h, &s);
    return rc == 1 ? 0 : failure_of(rc);
}
