#include "zt_p2p_tunnel.h"

#include "zt_connection.h"
#include "zt_device.h"
#include "zt_wrapper_log.h"

#include <json/json.h>

#include <cstring>

using ztbackend::zt_wrapper_log;

p2p_tunnel::p2p_tunnel()
    : base_instance(nullptr, 13, "p2p_tunnel", nullptr)
{
}

p2p_tunnel::~p2p_tunnel()
{
    stop();
}

int p2p_tunnel::platform_code(const std::string& t)
{
    static const struct { const char* word; int code; } table[] = {
        {"ip", 0}, {"id", 1}, {"tutk", 2}, {"norlo", 5}, {"ztnorlo", 7}, {"ddns", 23}};
    for (const auto& e : table)
        if (t == e.word)
            return e.code;
    return 0;
}

std::string p2p_tunnel::report_text(const ZTNetP2PReport& r)
{
    Json::Value v(Json::objectValue);
    const char* text = "";
    if (r.state == 0)
        text = "connecting";
    else if (r.state == 2 || r.state == 3 || r.state == 4)
        text = "close";
    else if (r.state == 101) {
        text = "success";
        v["port"] = r.port;
    }
    v["status"] = text;
    return ztbackend::json_text(v);
}

void p2p_tunnel::ZTNetP2PTunnelCallbackFunction(const ZTNetP2PReport* report)
{
    if (!report)
        return;
    auto* s = static_cast<p2p_tunnel*>(report->user);
    if (!s || !s->running_.load())
        return;
    if (qt_status_callback cb = s->callback_.load())
        cb(report_text(*report).c_str(), s->user_.load());
}

int p2p_tunnel::stop()
{
    if (!running_.load() && !net_handle_.load())
        return 0;
    running_.store(false);
    if (void* h = net_handle_.exchange(nullptr))
        ZTNetStopP2PTunnel(&h);
    callback_.store(nullptr);
    user_.store(nullptr);
    zt_wrapper_log("[%s] call <p2p_tunnel stop> result:success\n", ztbackend::log_name_of(ip_or_id_).c_str());
    return 0;
}

void* CZTDevice::start_p2p_tunnel(const char* request, qt_status_callback callback, void* user)
{
    auto* s = new p2p_tunnel;
    s->stop();
    Json::Value req;
    if (!ztbackend::json_parse(request, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <p2p_tunnel start> error:zt_parse_json_error\n", "");
        delete s;
        return nullptr;
    }
    auto text = [&](const char* k) { return req[k].isString() ? req[k].asString() : std::string(); };
    s->callback_.store(callback);
    s->user_.store(user);
    s->ip_or_id_ = text("ip or id");
    const std::string server = text("ddns id server addr");
    s->value_ = req["media port"].isInt() ? req["media port"].asInt() : 0;
    ZTNetP2PTunnelParam rec;
    std::memset(&rec, 0, sizeof rec);
    rec.id = s->ip_or_id_.c_str();
    rec.port = uint16_t(s->value_);
    rec.type = p2p_tunnel::platform_code(text("p2p type"));
    rec.server = server.empty() ? nullptr : server.c_str();
    rec.callback = p2p_tunnel::ZTNetP2PTunnelCallbackFunction;
    rec.user = s;
    s->running_.store(true);
    void* h = ZTNetStartP2PTunnel(&rec);
    s->net_handle_.store(h);
    s->running_.store(h != nullptr);
    // The log names the device by its digest, never by its id.
    zt_wrapper_log("[%s] call <p2p_tunnel start> result:%s\n", ztbackend::log_name_of(s->ip_or_id_).c_str(),
                   h ? "success" : "fail");
    if (!h) {
        delete s;
        return nullptr;
    }
    return s;
}

int CZTDevice::stop_p2p_tunnel(void* handle)
{
    if (!handle || !base_instance::alive(handle))
        return -5;
    auto* s = static_cast<base_instance*>(handle);
    const int r = s->stop();
    delete s;
    return r;
}
