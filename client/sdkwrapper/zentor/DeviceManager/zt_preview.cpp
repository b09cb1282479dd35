#include "zt_preview.h"
#include "ztdebuglog.h"

#include "zt_connection.h"
#include "zt_device.h"
#include "zt_wrapper_log.h"

#include <json/json.h>


#include <QtDebug>

#include <cstdlib>
#include <set>

namespace {
std::mutex g_sessions_mutex;
std::set<const void*>& live_sessions()
{
    static std::set<const void*> s;
    return s;
}
} // namespace

base_instance::base_instance(CZTDevice* device, int kind, const char* name, const char* ip_or_id)
    : device_(device)
    , ip_or_id_(ip_or_id ? ip_or_id : "")
    , kind_(kind)
    , name_(name ? name : "")
    , connection_(device ? device->connection_handle() : nullptr)
{
    std::lock_guard<std::mutex> lk(g_sessions_mutex);
    live_sessions().insert(this);
}

base_instance::~base_instance()
{
    std::lock_guard<std::mutex> lk(g_sessions_mutex);
    live_sessions().erase(this);
}

bool base_instance::alive(const void* handle)
{
    std::lock_guard<std::mutex> lk(g_sessions_mutex);
    return handle && live_sessions().count(handle) > 0;
}

preview::preview(CZTDevice* device, void* connection, const char* ip_or_id)
    : base_instance(device, 6, "preview", ip_or_id)
{
    connection_ = connection;
}

preview::~preview()
{
    stop();
}

uint8_t preview::stream_code(const std::string& word)
{
    if (word == "sub stream")
        return 1;
    if (word == "mobile stream")
        return 2;
    if (word == "zero stream")
        return 4;
    return 0;
}

const char* preview::status_text(uint32_t id)
{
    switch (id) {
    case 201: return "start open stream";
    case 202: return "open stream success";
    case 203: return "open stream failed";
    case 204: return "preivew closed";
    case 208: return "max preivew number";
    case 209: return "network frame arrieved";
    case 306: return "device playback";
    case 308: return "not enough bandwidth";
    case 309: return "no authority";
    case 323: return "preview active failed";
    case 326: return "4k frame";
    default: return nullptr;
    }
}

const char* preview::play_message_text(unsigned message)
{
    switch (message) {
    case 35: return "normal frame";
    case 34: return "fisheye frame";
    case 21: return "create decoder failed";
    // A failed record write is told as the other sessions tell it, so the
    // local recorder closes the file instead of showing it recording.
    case 31: return "file create failed";
    case 32: return "file write failed";
    default: return "unknown error";
    }
}

void preview::report(const char* text)
{
    if (!text || !*text)
        return;
    Json::Value v(Json::objectValue);
    v["status"] = text;
    const std::string s = ztbackend::json_text(v);
    std::lock_guard<std::mutex> lk(mutex_);
    qt_status_callback cb = status_callback_.load();
    if (running_.load() && cb)
        cb(s.c_str(), user_.load());
}

int preview::stop()
{
    if (!running_.load() && !net_handle_ && !player_)
        return 0;
    running_.store(false);
    if (net_handle_)
        ZTNetStopPreview(connection_, &net_handle_); // returns once no stream task calls back
    net_handle_ = nullptr;
    if (player_) {
        ZTPlayStopPlay(player_);
        ZTPlayDestroyPlayInstance(player_);
        player_ = nullptr;
        play_handle_.store(nullptr);
    }
    {
        // A delivery that passed its test before running_ fell finishes first.
        std::lock_guard<std::mutex> lk(mutex_);
        user_.store(nullptr);
        zoom_callback_.store(nullptr);
        status_callback_.store(nullptr);
    }
    std::lock_guard<std::mutex> lk(queue_mutex_);
    for (void* f : decoded_frames_)
        std::free(f);
    decoded_frames_.clear();
    cached_frames_ = 0;
    ztbackend::zt_wrapper_log("[%s ch:%d] call <preview stop> result:success\n", ip_or_id_.c_str(), int(channel_));
    return 0;
}

void* preview::get_decoded_frame()
{
    std::lock_guard<std::mutex> lk(queue_mutex_);
    if (decoded_frames_.empty())
        return nullptr;
    void* f = decoded_frames_.front();
    decoded_frames_.pop_front();
    return f;
}

int preview::switch_stream_type(const char* json)
{
    if (!net_handle_ || !player_)
        return -1;
    Json::Value req;
    if (!ztbackend::json_parse(json, req))
        return -3;
    const Json::Value& word = req.isObject() ? req["stream type"] : Json::Value::nullSingleton();
    const uint8_t code = stream_code(word.isString() ? word.asString() : std::string());
    if (code == record_.stream_type)
        return 0;
    record_.stream_type = code;
    ZTNetStopPreview(connection_, &net_handle_);
    ZTPlayClearFrameBuffer(player_);
    ZTPlayClearFlagEx(player_, 1);
    net_handle_ = ZTNetStartPreviewV1(connection_, &record_);
    follow_player();
    return net_handle_ ? 0 : -1;
}

int preview::set_play_mode(const char* json)
{
    ZTPLAY_HANDLE p = play_handle_.load();
    if (!p)
        return -1;
    Json::Value req;
    if (!ztbackend::json_parse(json, req))
        return -3;
    const Json::Value& word = req.isObject() ? req["operation type"] : Json::Value::nullSingleton();
    const std::string w = word.isString() ? word.asString() : std::string();
    if (w == "view hidden" || w == "view shown") {
        const int r = ZTPlaySetViewHidden(p, w == "view hidden" ? 1 : 0);
        follow_player();
        return r;
    }
    return -1;
}

void preview::follow_player()
{
    ZTPLAY_HANDLE p = play_handle_.load();
    if (!p || !net_handle_)
        return;
    ZTNetSetPreviewLatency(connection_, net_handle_, ZTPlayKeepsFramesOnly(p) ? kKeptFramesLatencyMs : 0);
}

void preview::ZTNetPreviewDataCallbackFun(void* frame, uint32_t length, void* user)
{
    auto* s = static_cast<preview*>(user);
    if (!s || !s->running_.load())
        return;
    ZTPLAY_HANDLE p = s->play_handle_.load();
    if (p)
        ZTPlayInputNetFrame(p, static_cast<__ZT_FRAME_S__*>(frame), int(length));
}

void preview::ZTNetPreviewStatusCallbackFun(uint32_t status, void* user)
{
    auto* s = static_cast<preview*>(user);
    if (!s || !s->running_.load() || !s->status_callback_.load())
        return;
    s->report(status_text(status));
}

void preview::ZTNetPreviewHttpStatusCallbackFun(const char* text, void* user)
{
    auto* s = static_cast<preview*>(user);
    if (!s || !text)
        return;
    std::lock_guard<std::mutex> lk(s->mutex_);
    qCDebug(ztDebugLog).noquote() << "pre msg:" << text;
    qt_status_callback cb = s->status_callback_.load();
    if (s->running_.load() && cb)
        cb(text, s->user_.load());
}

void preview::PLAY_FUN_CALLBACK_FUN(unsigned message, void* user)
{
    auto* s = static_cast<preview*>(user);
    if (s)
        s->report(play_message_text(message));
}

void preview::ZTPLAY_ZOOM_CALLBACK_fun(void* user)
{
    auto* s = static_cast<preview*>(user);
    if (!s || !s->running_.load())
        return;
    qt_zoom_callback cb = s->zoom_callback_.load();
    ZTPLAY_HANDLE p = s->play_handle_.load();
    if (!cb || !p)
        return;
    int width = 0, height = 0;
    ZTPlayGetPlayPicSize(p, &width, &height);
    Json::Value v(Json::objectValue);
    v["picture width"] = width;
    v["picture height"] = height;
    v["zoom left"] = s->zoom_left_.load();
    v["zoom top"] = s->zoom_top_.load();
    v["zoom width"] = s->zoom_width_.load();
    v["zoom height"] = s->zoom_height_.load();
    cb(ztbackend::json_text(v).c_str(), s->user_.load());
}
