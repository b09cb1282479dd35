#include "record_clients.h"
#include "util/json.h"
#include "zt_net_log.h"

#include <boost/asio/post.hpp>
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "io_service_pool.h"

namespace zt {

namespace {

// The stream mode of "stream type", as every stream client maps it.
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

// The integer of an optional member; false when it has the wrong type.
template <class T> bool read_int(const Json::Value& v, const char* key, T& out)
{
    if (!v.isMember(key))
        return true;
    const Json::Value& m = v[key];
    if (!m.isIntegral())
        return false;
    out = static_cast<T>(std::is_signed<T>::value ? T(m.asInt64()) : T(m.asUInt64()));
    return true;
}

} // namespace

bool device_time(const std::string& text, std::string& date, std::string& time)
{
    const size_t d1 = text.find('-');
    const size_t d2 = d1 == std::string::npos ? d1 : text.find('-', d1 + 1);
    const size_t sp = d2 == std::string::npos ? d2 : text.find(' ', d2 + 1);
    const size_t c1 = sp == std::string::npos ? sp : text.find(':', sp + 1);
    const size_t c2 = c1 == std::string::npos ? c1 : text.find(':', c1 + 1);
    if (c2 == std::string::npos)
        return false;
    auto num = [&](size_t from) { return std::atoi(text.c_str() + from); };
    const unsigned year = uint16_t(num(0));
    const unsigned month = uint8_t(num(d1 + 1)), day = uint8_t(num(d2 + 1));
    const unsigned hour = uint8_t(num(sp + 1)), minute = uint8_t(num(c1 + 1)), second = uint8_t(num(c2 + 1));
    char d[32], t[32];
    std::snprintf(d, sizeof d, "%02u/%02u/%04u", month, day, year);
    std::snprintf(t, sizeof t, "%02u:%02u:%02u", hour, minute, second);
    date = d;
    time = t;
    return true;
}

void device_time_of(std::uint64_t us, std::string& date, std::string& time)
{
    std::time_t s = static_cast<std::time_t>(us / 1000000);
    std::tm tm{};
    gmtime_r(&s, &tm);
    char d[32], t[32];
    std::snprintf(d, sizeof d, "%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    std::snprintf(t, sizeof t, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    date = d;
    time = t;
}

const char* playback_speed_name(int code)
{
    static const char* const names[] = {"reverse I skip 6", "reverse I skip 5", "reverse I skip 4",
                                        "reverse I skip 3", "reverse I skip 2", "reverse I skip 1",
                                        "reverse I continuous", "normal", "I continuous", "I skip 1",
                                        "I skip 2", "I skip 3", "I skip 4", "I skip 5",
                                        "I skip 6", "I skip 7", "I skip 8", "unknown"};
    if (code < -7 || code > 10)
        return "err msg";
    return names[code + 7];
}

remote_playback_client::remote_playback_client(base_client_wrapper* wrapper) : stream_client(3, wrapper) {}

std::shared_ptr<remote_playback_client> remote_playback_client::create(base_client_wrapper* wrapper)
{
    try {
        return std::make_shared<remote_playback_client>(wrapper);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void remote_playback_client::log_range(const char* where, const std::string& from, const std::string& to)
{
    base_client_wrapper& w = *wrapper_;
    log(ZT_LOG_INFO, "<%s>, playback_ch_%d, stream:%s, time:%s --- %s, speed:%s\n", where, w.params.channel,
        w.stream_mode.c_str(), from.c_str(), to.c_str(), playback_speed_name(w.speed_control));
}

int remote_playback_client::start(const zt_net_stream_request* request, bool resume)
{
    if (!request || !wrapper_ || !request->data_callback)
        return -1;
    Json::Value v;
    if (!ztnet::json_parse(request->json, v))
        return -3;
    base_client_wrapper& w = *wrapper_;
    std::string bd, bt, ed, et;
    std::uint32_t record_type = w.record_type;
    std::int32_t frames = w.request_frame_count, speed = w.speed_control;
    const std::string begin = v.isMember("begin time") && v["begin time"].isString() ? v["begin time"].asString() : "";
    const std::string end = v.isMember("end time") && v["end time"].isString() ? v["end time"].asString() : "";
    if (!device_time(begin, bd, bt) || !device_time(end, ed, et))
        return -14;
    if (!read_int(v, "record type", record_type) || !read_int(v, "request frame count", frames) ||
        !read_int(v, "speed control", speed))
        return -3;
    if (apply_session_json(w, v, true) != 0)
        return -3;
    if (!resume) {
        w.session_id.clear();
        w.check_id.clear();
    }
    w.stream_mode = stream_mode_of(v);
    w.begin_date = bd;
    w.begin_time = bt;
    w.end_date = ed;
    w.end_time = et;
    w.record_type = record_type;
    w.request_frame_count = frames;
    w.speed_control = speed;
    w.first_frame_flag_a = request->first_frame_flag_a;
    w.first_frame_flag_b = request->first_frame_flag_b;
    w.synced = true;
    w.last_frame_type = '0';
    w.last_key_time = w.last_frame_time = 0;
    w.last_frame_no = 0;
    w.status_callback = request->status_callback;
    w.data_callback = request->data_callback;
    w.user = request->user;
    w.auto_reconnect = false;
    set_params(w.params.ip, w.params.log_tag, w.params.media_port, w.params.channel, false);
    tcp_client::start();
    log_range("start_outside", w.begin_date + " " + w.begin_time, w.end_date + " " + w.end_time);
    return 0;
}

int remote_playback_client::start_reset()
{
    base_client_wrapper& w = *wrapper_;
    set_params(w.params.ip, w.params.log_tag, w.params.media_port, w.params.channel, false);
    tcp_client::start();
    log_range("start_reset", w.begin_date + " " + w.begin_time, w.end_date + " " + w.end_time);
    return 0;
}

int remote_playback_client::request_more()
{
    auto self = std::static_pointer_cast<remote_playback_client>(shared_from_this());
    boost::asio::post(service()->context(), [self] { self->handle_request_more(true); });
    return 0;
}

void remote_playback_client::packer_json_head(Json::Value& head) { head["msg_type"] = 2; }

void remote_playback_client::packer_json_body(Json::Value& body)
{
    base_client_wrapper& w = *wrapper_;
    // A restart goes on at the last key frame delivered.
    if (w.last_key_time != 0)
        device_time_of(w.last_key_time, w.begin_date, w.begin_time);
    w.last_key_time = 0;
    std::string sd = w.begin_date, st = w.begin_time, ed = w.end_date, et = w.end_time;
    if (w.speed_control < 0) {
        // Backwards from the begin position to the start of that day.
        st = "00:00:00";
        ed = w.begin_date;
        et = w.begin_time;
    }
    body["channel"] = w.params.channel;
    body["stream_mode"] = w.stream_mode;
    body["start_date"] = sd;
    body["start_time"] = st;
    body["end_date"] = ed;
    body["end_time"] = et;
    body["need_frame_num"] = w.request_frame_count;
    body["play_speed"] = w.speed_control;
    body["record_type"] = Json::UInt(w.record_type);
    log_range("packer_json_body", sd + " " + st, ed + " " + et);
}

zt_remote_playback_client_wrapper::~zt_remote_playback_client_wrapper() { stop("~zt_remote_playback_client_wrapper"); }

int zt_remote_playback_client_wrapper::stop(const char* reason)
{
    if (!client_)
        return -1;
    client_->stop_sync(reason);
    client_.reset();
    return 0;
}

int zt_remote_playback_client_wrapper::net_update_session_info(const char* json)
{
    Json::Value v;
    if (!ztnet::json_parse(json, v) || !session_json_valid(v))
        return -3;
    stop("net_update_session_info");
    apply_session_json(*this, v, true);
    session_id.clear();
    check_id.clear();
    client_ = remote_playback_client::create(this);
    if (!client_)
        return -1;
    return client_->start_reset();
}

} // namespace zt

using zt::zt_remote_playback_client_wrapper;

void* zt_net_start_remote_playback(const zt_net_stream_request* request)
{
    auto* w = new (std::nothrow) zt_remote_playback_client_wrapper();
    if (!w)
        return nullptr;
    w->client_ = zt::remote_playback_client::create(w);
    int r = w->client_ ? w->client_->start(request, false) : -1;
    if (r != 0) {
        w->client_.reset(); // never started
        delete w;
        return nullptr;
    }
    return w;
}

int zt_net_remote_playback_request_more(void* wrapper)
{
    if (!wrapper)
        return -5;
    auto* w = static_cast<zt_remote_playback_client_wrapper*>(wrapper);
    if (!w->client_)
        return -1;
    return w->client_->request_more();
}

int zt_net_pause_remote_playback(void* wrapper)
{
    if (!wrapper)
        return -5;
    return static_cast<zt_remote_playback_client_wrapper*>(wrapper)->stop("pause_remote_playback");
}

int zt_net_resume_remote_playback(void* wrapper, const zt_net_stream_request* request)
{
    if (!wrapper)
        return -5;
    auto* w = static_cast<zt_remote_playback_client_wrapper*>(wrapper);
    // A client still running would share the wrapper with the new one.
    w->stop("resume_remote_playback");
    w->client_ = zt::remote_playback_client::create(w);
    if (!w->client_)
        return -1;
    int r = w->client_->start(request, true);
    if (r != 0)
        w->client_.reset();
    return r;
}

int zt_net_stop_playback(void* wrapper)
{
    if (!wrapper)
        return -5;
    auto* w = static_cast<zt_remote_playback_client_wrapper*>(wrapper);
    int r = w->stop("zt_net_stop_playback");
    delete w;
    return r;
}
