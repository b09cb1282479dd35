#include "stream_client.h"
#include "util/json.h"
#include "zt_net_log.h"

#include <json/json.h>

#include <new>

namespace zt {

namespace {

const char* stream_mode_of(const Json::Value& v)
{
    if (!v.isMember("stream type") || !v["stream type"].isString())
        return "Mainstream";
    const std::string t = v["stream type"].asString();
    if (t == "sub stream")
        return "Substream";
    if (t == "mobile stream")
        return "Mobilestream";
    if (t == "fourth stream")
        return "Fourthstream";
    if (t == "zero stream")
        return "Zerostream";
    return "Mainstream";
}

// "auto connect" as a truth value; absent keeps the fallback.
bool auto_connect_of(const Json::Value& v, bool fallback, bool& ok)
{
    ok = true;
    if (!v.isMember("auto connect"))
        return fallback;
    const Json::Value& a = v["auto connect"];
    if (!a.isBool() && !a.isIntegral()) {
        ok = false;
        return fallback;
    }
    return a.asBool();
}

} // namespace

live_client::live_client(base_client_wrapper* wrapper) : stream_client(2, wrapper) {}

std::shared_ptr<live_client> live_client::create(base_client_wrapper* wrapper)
{
    return std::make_shared<live_client>(wrapper);
}

int live_client::start(const zt_net_stream_request* request, bool resume)
{
    if (!request || !wrapper_ || !request->data_callback)
        return -1;
    Json::Value v;
    if (!ztnet::json_parse(request->json, v))
        return -3;
    base_client_wrapper& w = *wrapper_;
    bool ok = true;
    const bool reconnect = auto_connect_of(v, true, ok);
    if (!ok || apply_session_json(w, v, true) != 0)
        return -3;
    if (!resume) {
        w.session_id.clear();
        w.check_id.clear();
    }
    w.stream_mode = stream_mode_of(v);
    w.synced = true;
    w.last_frame_type = '0';
    w.last_key_time = w.last_frame_time = 0;
    w.last_frame_no = 0;
    w.status_callback = request->status_callback;
    w.data_callback = request->data_callback;
    w.user = request->user;
    w.auto_reconnect = reconnect;
    set_params(w.params.ip, w.params.log_tag, w.params.media_port, w.params.channel, reconnect);
    tcp_client::start();
    log(ZT_LOG_INFO, "<start_outside>, preview_ch_%d, stream:%s\n", w.params.channel, w.stream_mode.c_str());
    return 0;
}

int live_client::start_reset()
{
    base_client_wrapper& w = *wrapper_;
    set_params(w.params.ip, w.params.log_tag, w.params.media_port, w.params.channel, w.auto_reconnect);
    tcp_client::start();
    log(ZT_LOG_INFO, "<start_reset>, preview_ch_%d, stream:%s\n", w.params.channel, w.stream_mode.c_str());
    return 0;
}

void live_client::packer_json_head(Json::Value& head) { head["msg_type"] = 1; }

void live_client::packer_json_body(Json::Value& body)
{
    base_client_wrapper& w = *wrapper_;
    body["channel"] = w.params.channel;
    body["stream_mode"] = w.stream_mode;
    log(ZT_LOG_INFO, "<packer_json_body>, preview_ch_%d, stream:%s\n", w.params.channel, w.stream_mode.c_str());
}

zt_live_client_wrapper::~zt_live_client_wrapper() { stop("~zt_live_client_wrapper"); }

int zt_live_client_wrapper::stop(const char* reason)
{
    if (!client_)
        return -1;
    client_->stop_sync(reason);
    client_.reset();
    return 0;
}

int zt_live_client_wrapper::net_update_session_info(const char* json)
{
    Json::Value v;
    if (!ztnet::json_parse(json, v))
        return -3;
    bool ok = true;
    // Reconnection stays as the caller asked: the update's "auto connect"
    // when it has one, else what the start asked for.
    const bool reconnect = auto_connect_of(v, auto_reconnect, ok);
    if (!ok)
        return -3;
    // Refuse bad session data before the running stream is touched.
    if (!session_json_valid(v))
        return -3;
    stop("net_update_session_info");
    apply_session_json(*this, v, true);
    auto_reconnect = reconnect;
    session_id.clear();
    check_id.clear();
    client_ = live_client::create(this);
    if (!client_)
        return -1;
    return client_->start_reset();
}

} // namespace zt

using zt::zt_live_client_wrapper;

void* zt_net_start_preview(const zt_net_stream_request* request)
{
    auto* w = new (std::nothrow) zt_live_client_wrapper();
    if (!w)
        return nullptr;
    w->client_ = zt::live_client::create(w);
    int r = w->client_ ? w->client_->start(request, false) : -1;
    if (r != 0) {
        // Never started: nothing runs on the io thread yet.
        w->client_.reset();
        delete w;
        return nullptr;
    }
    return w;
}

int zt_net_pause_preview(void* wrapper)
{
    if (!wrapper)
        return -5;
    return static_cast<zt_live_client_wrapper*>(wrapper)->stop("pause_preview");
}

int zt_net_resume_preview(void* wrapper, const zt_net_stream_request* request)
{
    if (!wrapper)
        return -5;
    auto* w = static_cast<zt_live_client_wrapper*>(wrapper);
    // A client still running would share the wrapper with the new one.
    w->stop("resume_preview");
    w->client_ = zt::live_client::create(w);
    if (!w->client_)
        return -1;
    return w->client_->start(request, true);
}

int zt_net_stop_preview(void* wrapper)
{
    if (!wrapper)
        return -5;
    auto* w = static_cast<zt_live_client_wrapper*>(wrapper);
    int r = w->stop("zt_net_stop_preview");
    delete w;
    return r;
}

int zt_net_update_session_info(void* wrapper, const char* json)
{
    if (!wrapper)
        return -5;
    return static_cast<zt::base_client_wrapper*>(wrapper)->net_update_session_info(json);
}
