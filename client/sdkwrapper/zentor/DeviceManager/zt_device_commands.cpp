// PTZ commands and the device's own snapshot: one-off requests of CZTDevice
// that block the caller until the device answered or the network SDK gave up.
#include "zt_device.h"

#include "zt_wrapper_log.h"

#include "ZTNet.h"

#include <json/json.h>

#include <cstring>
#include <string>

using ztbackend::zt_wrapper_log;

namespace {

std::string text_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = v.isObject() ? v[key] : Json::Value::nullSingleton();
    return m.isString() ? m.asString() : std::string();
}

// An integer member as its low 32 bits (an unsigned channel is used as signed).
int64_t int_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = v.isObject() ? v[key] : Json::Value::nullSingleton();
    if (m.isInt64())
        return m.asInt64();
    if (m.isUInt64())
        return int64_t(m.asUInt64());
    return 0;
}

int32_t int32_of(const Json::Value& v, const char* key) { return int32_t(uint32_t(uint64_t(int_of(v, key)))); }

// The device's answer: 1 done, 2 no right, anything else failure.
int mapped(int32_t reply) { return reply == 1 ? 0 : reply == 2 ? -18 : -1; }

struct MoveCode {
    const char* operation;
    uint32_t old_code, new_code;
    bool group_b;
};

const MoveCode kMoves[] = {
    {"up", 1, 1, false},           {"down", 2, 2, false},          {"left", 3, 3, false},
    {"right", 4, 4, false},        {"up left", 5, 5, false},       {"up right", 6, 6, false},
    {"down left", 7, 7, false},    {"down right", 8, 8, false},    {"zoom in", 11, 103, true},
    {"zoom out", 12, 103, false},  {"focus near", 13, 104, false}, {"focus far", 14, 104, true},
    {"iris open", 15, 15, false},  {"iris close", 16, 16, false},  {"auto scan", 21, 105, false},
    {"scan line", 51, 51, false},  {"restore", 100, 100, false},   {"zoom position", 101, 101, false},
    {"focus position", 102, 102, false}, {"auto focus", 105, 105, false}, {"refresh", 107, 107, false},
};

const MoveCode* move_of(const std::string& operation)
{
    for (const MoveCode& m : kMoves)
        if (operation == m.operation)
            return &m;
    return nullptr;
}

void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

} // namespace

int CZTDevice::ptz_version()
{
    uint8_t info[ztbackend::kDevInfoSize];
    conn_.copy_dev_info(info);
    return info[452];
}

int CZTDevice::ptz_operation(const char* request)
{
    const char* name = conn_.log_name.c_str();
    Json::Value req;
    if (!ztbackend::json_parse(request, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <ptz_control start> error:zt_parse_json_error\n", name);
        return -3;
    }
    void* h = connection_handle();
    const int version = ptz_version();
    const std::string type = text_of(req, "ptz type");
    const int32_t channel = int32_of(req, "channel");
    const std::string flag = text_of(req, "flag");
    auto send = [&](uint32_t code, PTZControlReq& r, const char* what) {
        const int result = mapped(ZTNetPTZControl(h, int32_t(code), &r));
        zt_wrapper_log("[%s] call <ptz_control start %s> result:%s\n", name, what, result == 0 ? "success" : "fail");
        return result;
    };
    if (channel >= 0 && h) {
        PTZControlReq r;
        std::memset(&r, 0, sizeof r);
        r.channel = uint32_t(channel);
        if (type == "normal") {
            if (const MoveCode* m = move_of(text_of(req, "operation"))) {
                const bool start = flag == "start";
                r.arg1 = version == 0 ? (start ? 0 : 1) : (start ? (m->group_b ? 1 : 0) : 2);
                r.arg2 = uint32_t(int_of(req, "speed"));
                return send(version == 0 ? m->old_code : m->new_code, r, "normal");
            }
        } else if (type == "preset" && version == 0) {
            const std::string op = text_of(req, "operation");
            const uint32_t code = op == "set" ? 91 : op == "clear" ? 92 : op == "call" ? 93 : 0;
            if (code) {
                r.arg1 = uint32_t(int32_of(req, "index") + 1);
                r.arg2 = uint32_t(int_of(req, "time"));
                return send(code, r, "preset");
            }
        } else if (type == "cruise" && version == 0) {
            r.arg1 = flag == "stop" ? 1 : 0;
            r.arg2 = 1;
            put32(r.area, uint32_t(int_of(req, "time")));
            put32(r.area + 4, uint32_t(int_of(req, "speed")));
            return send(51, r, "cruise");
        } else if (type == "ptzcruise") {
            if (flag != "stop") {
                PTZControlReq up;
                std::memset(&up, 0, sizeof up);
                up.channel = uint32_t(channel);
                up.arg1 = 1;
                const uint8_t tour[4] = {uint8_t(int_of(req, "PpCount")), uint8_t(int_of(req, "time")), 50, 0};
                std::memcpy(&up.arg2, tour, 4);
                const Json::Value& points = req["Ppsarray"];
                if (points.isArray())
                    for (Json::ArrayIndex i = 0; i < points.size() && i < 32; ++i)
                        up.area[i] = uint8_t(points[i].isIntegral() ? points[i].asLargestInt() : 0);
                const int32_t reply = ZTNetPTZControl(h, 53, &up);
                if (reply != 1)
                    return mapped(reply);
            }
            if (flag == "start") {
                r.arg1 = 1;
                return send(54, r, "cruise");
            }
            r.arg1 = flag == "stop" ? 1 : 0;
            r.arg2 = 1;
            return send(51, r, "cruise");
        }
    }
    zt_wrapper_log("[%s] call <ptz_control start> error:zt_parse_ptz_param_error\n", name);
    return -12;
}

int CZTDevice::new_ptz_operation(const char* request)
{
    const char* name = conn_.log_name.c_str();
    Json::Value req;
    if (!ztbackend::json_parse(request, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <new_ptz_control start> error:zt_parse_json_error\n", name);
        return -3;
    }
    static const struct { const char* operation; uint32_t code; } codes[] = {
        {"zoom out", 103}, {"zoom in", 103}, {"focus near", 104}, {"focus far", 104}, {"zoom position", 101},
        {"focus position", 102}, {"auto focus", 105}, {"restore", 100}, {"refresh", 107}};
    void* h = connection_handle();
    const std::string op = text_of(req, "operation");
    const std::string flag = text_of(req, "flag");
    const int32_t channel = int32_of(req, "channel");
    uint32_t code = 0;
    for (const auto& c : codes)
        if (op == c.operation)
            code = c.code;
    if (text_of(req, "ptz type") == "normal" && code && channel >= 0 && h) {
        PTZControlReq r;
        std::memset(&r, 0, sizeof r);
        r.channel = uint32_t(channel);
        r.arg1 = flag == "start" ? (op == "zoom in" || op == "focus far" ? 1 : 0) : flag == "stop" ? 2 : 0;
        r.arg2 = uint32_t(int_of(req, "speed"));
        const int result = mapped(ZTNetPTZControl(h, int32_t(code), &r));
        zt_wrapper_log("[%s] call <new_ptz_control start normal> result:%s\n", name,
                       result == 0 ? "success" : "fail");
        return result;
    }
    zt_wrapper_log("[%s] call <new_ptz_control start> error:zt_parse_ptz_param_error\n", name);
    return -12;
}

int CZTDevice::capture_picture_from_device(const char* request)
{
    const char* name = conn_.log_name.c_str();
    Json::Value req;
    if (!ztbackend::json_parse(request, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <capture_from_device> error:zt_parse_json_error\n", name);
        return -3;
    }
    const uint32_t channel = uint32_t(int_of(req, "channel"));
    const std::string path = text_of(req, "picture name");
    void* h = connection_handle();
    if (!h) {
        zt_wrapper_log("[%s ch:%d] call <capture_from_device> error:zt_need_login_first\n", name, int(channel));
        return -13;
    }
    ZTNetDevCaptureParam p;
    std::memset(&p, 0, sizeof p);
    p.channel = channel;
    std::memcpy(p.path, path.data(), std::min<size_t>(path.size(), sizeof p.path - 1));
    p.option1 = 8;
    const int result = ZTNetCapture(h, &p) == 1 ? 0 : -1;
    zt_wrapper_log("[%s ch:%d] call <capture_from_device> result:%s\n", name, int(channel),
                   result == 0 ? "success" : "fail");
    return result;
}
