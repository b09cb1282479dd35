#include "zt_http_client.h"

#include "zt_connection.h"
#include "zt_device.h"
#include "zt_wrapper_log.h"

#include <json/json.h>

#include <cstring>

using ztbackend::zt_wrapper_log;

zt_wrapper_http_client::zt_wrapper_http_client()
    : base_instance(nullptr, 14, "zt_wrapper_http_client", nullptr)
{
}

zt_wrapper_http_client::~zt_wrapper_http_client()
{
    stop();
}

void zt_wrapper_http_client::ZTNetHttpClientCallbackFunction(const ZTNetHttpClientInfoReport* report)
{
    if (!report || !report->text)
        return;
    auto* s = static_cast<zt_wrapper_http_client*>(report->user);
    if (!s || !s->running_.load())
        return;
    if (qt_status_callback cb = s->callback_.load())
        cb(report->text, s->user_.load());
}

int zt_wrapper_http_client::stop()
{
    if (!running_.load() && !net_handle_.load())
        return 0;
    running_.store(false);
    if (void* h = net_handle_.exchange(nullptr))
        ZTNetStopHttpClient(&h);
    callback_.store(nullptr);
    user_.store(nullptr);
    zt_wrapper_log("[%s] call <zt_wrapper_http_client stop> result:success\n", ip_or_id_.c_str());
    return 0;
}

void* CZTDevice::start_http_client(const http_client_param* param)
{
    if (!param)
        return nullptr;
    auto* s = new zt_wrapper_http_client;
    s->stop();
    Json::Value req;
    if (!ztbackend::json_parse(param->json, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <zt_wrapper_http_client start> error:zt_parse_json_error\n", "");
        delete s;
        return nullptr;
    }
    auto text = [&](const char* k) { return req[k].isString() ? req[k].asString() : std::string(); };
    s->callback_.store(param->callback);
    s->user_.store(param->user);
    const std::string url = text("url");
    const bool has_body = req["post_data"].isString();
    const std::string body = text("post_data");
    ZTNetHttpClientInfo rec;
    std::memset(&rec, 0, sizeof rec);
    rec.url = url.c_str();
    rec.body = has_body ? body.c_str() : nullptr;
    // Only the lower-case word asks for GET.
    rec.post = text("http_method") == "get" ? 0 : 1;
    // A service rather than a device: its certificate is checked.
    rec.verify_peer = req["verify_peer"].isBool() && req["verify_peer"].asBool() ? 1 : 0;
    rec.callback = zt_wrapper_http_client::ZTNetHttpClientCallbackFunction;
    rec.user = s;
    s->running_.store(true);
    void* h = ZTNetStartHttpClient(&rec);
    s->net_handle_.store(h);
    s->running_.store(h != nullptr);
    zt_wrapper_log("[%s] call <zt_wrapper_http_client start> result:%s\n", "", h ? "success" : "fail");
    if (!h) {
        delete s;
        return nullptr;
    }
    return s;
}

int CZTDevice::stop_http_client(void* handle)
{
    if (!handle || !base_instance::alive(handle))
        return -5;
    auto* s = static_cast<base_instance*>(handle);
    const int r = s->stop();
    delete s;
    return r;
}
