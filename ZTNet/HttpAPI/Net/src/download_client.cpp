#include "record_clients.h"
#include "util/json.h"
#include "zt_net_log.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "ZTPlay.h" // the player's record files
#include "zt_frame.h"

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

// The status text the client shows for a download that could not be stored.
constexpr const char* kStorageError = "{\"status\":\"storage record file err\"}";

} // namespace

download_client::download_client(base_client_wrapper* wrapper) : stream_client(5, wrapper) {}

std::shared_ptr<download_client> download_client::create(base_client_wrapper* wrapper)
{
    try {
        return std::make_shared<download_client>(wrapper);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int download_client::start(const char* json, bool by_file, bool resume)
{
    if (!json || !wrapper_)
        return -1;
    Json::Value v;
    if (!ztnet::json_parse(json, v))
        return -3;
    base_client_wrapper& w = *wrapper_;
    std::string bd, bt, ed, et;
    const std::string begin = v.isMember("begin time") && v["begin time"].isString() ? v["begin time"].asString() : "";
    const std::string end = v.isMember("end time") && v["end time"].isString() ? v["end time"].asString() : "";
    if (!device_time(begin, bd, bt) || !device_time(end, ed, et))
        return -14;
    std::uint32_t record_type = 0, disk = 0, record = 0;
    std::int32_t frames = 0;
    std::uint64_t size = 0;
    if (!read_int(v, "record type", record_type) || !read_int(v, "request frame count", frames) ||
        !read_int(v, "file size", size) || !read_int(v, "disk event id", disk) || !read_int(v, "record id", record))
        return -3;
    if (v.isMember("file name") && !v["file name"].isString())
        return -3;
    if (by_file && size == 0)
        return -14;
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
    w.bytes_done = 0;
    w.file_name = v.isMember("file name") ? v["file name"].asString() : "";
    w.by_file = by_file;
    w.file_size = size;
    w.disk_event_id = by_file ? disk : 0;
    w.record_id = by_file ? record : 0;
    w.synced = true;
    w.last_frame_type = '0';
    w.last_key_time = w.last_frame_time = 0;
    w.last_frame_no = 0;
    w.auto_reconnect = false;
    int r = w.open_record_file();
    if (r != 0)
        return r;
    set_params(w.params.ip, w.params.log_tag, w.params.media_port, w.params.channel, false);
    tcp_client::start();
    log(ZT_LOG_INFO, "<start_outside>, download_ch_%d, stream:%s, disk:%u, record:%u, time:%s --- %s\n",
        w.params.channel, w.stream_mode.c_str(), w.disk_event_id, w.record_id, (w.begin_date + " " + w.begin_time).c_str(),
        (w.end_date + " " + w.end_time).c_str());
    return 0;
}

int download_client::start_reset()
{
    base_client_wrapper& w = *wrapper_;
    set_params(w.params.ip, w.params.log_tag, w.params.media_port, w.params.channel, false);
    tcp_client::start();
    log(ZT_LOG_INFO, "<start_reset>, download_ch_%d, stream:%s, disk:%u, record:%u, time:%s --- %s\n",
        w.params.channel, w.stream_mode.c_str(), w.disk_event_id, w.record_id, (w.begin_date + " " + w.begin_time).c_str(),
        (w.end_date + " " + w.end_time).c_str());
    return 0;
}

void download_client::packer_json_head(Json::Value& head) { head["msg_type"] = 3; }

void download_client::packer_json_body(Json::Value& body)
{
    base_client_wrapper& w = *wrapper_;
    // A restart goes on one second before the last key frame delivered.
    if (w.last_key_time > 1000000)
        device_time_of(w.last_key_time - 1000000, w.begin_date, w.begin_time);
    w.last_key_time = 0;
    body["channel"] = w.params.channel;
    body["start_date"] = w.begin_date;
    body["start_time"] = w.begin_time;
    body["end_date"] = w.end_date;
    body["end_time"] = w.end_time;
    body["need_frame_num"] = w.request_frame_count;
    body["stream_mode"] = w.stream_mode;
    body["record_type"] = Json::UInt(w.record_type);
    if (w.by_file) {
        body["disk_event_id"] = Json::UInt(w.disk_event_id);
        body["record_id"] = Json::UInt(w.record_id);
    }
    log(ZT_LOG_INFO, "<packer_json_body>, download_ch_%d, stream:%s, disk:%u, record:%u, time:%s --- %s\n",
        w.params.channel, w.stream_mode.c_str(), w.disk_event_id, w.record_id, (w.begin_date + " " + w.begin_time).c_str(),
        (w.end_date + " " + w.end_time).c_str());
}

zt_download_client_wrapper::~zt_download_client_wrapper() { stop("~zt_download_client_wrapper"); }

int zt_download_client_wrapper::open_record_file()
{
    if (record_file) {
        ZTPlayDestroyRecordFile(record_file);
        record_file = nullptr;
    }
    if (file_name.find('.') == std::string::npos)
        return -14;
    // Chosen by the extension, opened for writing, without password or
    // backup block.
    record_file = ZTPlayCreateRecordFile(file_name.c_str());
    if (!record_file)
        return -21;
    last_percent = 0;
    write_failed = false;
    return 0;
}

int zt_download_client_wrapper::stop(const char* reason)
{
    int r = -1;
    if (client_) {
        // No frame write can run once the client has stopped.
        client_->stop_sync(reason);
        client_.reset();
        r = 0;
    }
    if (record_file) {
        ZTPlayDestroyRecordFile(record_file);
        record_file = nullptr;
    }
    return r;
}

int zt_download_client_wrapper::net_update_session_info(const char* json)
{
    Json::Value v;
    if (!ztnet::json_parse(json, v) || !session_json_valid(v))
        return -3;
    // The record file stays open: the download goes on in it.
    if (client_) {
        client_->stop_sync("net_update_session_info");
        client_.reset();
    }
    apply_session_json(*this, v, true);
    session_id.clear();
    check_id.clear();
    client_ = download_client::create(this);
    if (!client_)
        return -1;
    return client_->start_reset();
}

void zt_download_client_wrapper::report(const char* json)
{
    if (caller_status_callback)
        caller_status_callback(json, caller_user);
}

bool zt_download_client_wrapper::net_download_data_callback_fun(const char* data, int length, void* user)
{
    auto* w = static_cast<zt_download_client_wrapper*>(user);
    if (!w || !w->record_file || length <= 0 || !data || w->write_failed)
        return true;
    if (length < ZT_FRAME_HEAD_LEN)
        return true;
    // Written in standard form like every record file writer does it.
    if (ZTPlayInputRecordFile(w->record_file, reinterpret_cast<const __ZT_FRAME_S__*>(data), length) != 0) {
        // The file is not complete any more: said once, and no percentage
        // ever claims the end.
        w->write_failed = true;
        w->report(kStorageError);
        return true;
    }
    w->bytes_done += std::uint64_t(length);
    if (w->file_size == 0)
        return true; // no size, no percentage
    const int percent = int(double(w->bytes_done) * 100.0 / double(w->file_size));
    if (percent != w->last_percent) {
        w->last_percent = percent > 100 ? 100 : percent;
        char json[64];
        std::snprintf(json, sizeof json, "{\"status\":\"download percent\", \"percent\":%d}", w->last_percent);
        w->report(json);
    }
    return true;
}

void zt_download_client_wrapper::net_download_status_callback_fun(const char* json, void* user)
{
    auto* w = static_cast<zt_download_client_wrapper*>(user);
    if (w)
        w->report(json);
}

} // namespace zt

using zt::zt_download_client_wrapper;

namespace {

void* start_download(const char* json, zt_net_status_callback status, void* user, bool by_file)
{
    auto* w = new (std::nothrow) zt_download_client_wrapper();
    if (!w)
        return nullptr;
    w->client_ = zt::download_client::create(w);
    w->data_callback = &zt_download_client_wrapper::net_download_data_callback_fun;
    w->status_callback = &zt_download_client_wrapper::net_download_status_callback_fun;
    w->user = w;
    w->caller_status_callback = status;
    w->caller_user = user;
    int r = w->client_ ? w->client_->start(json, by_file, false) : -1;
    if (r != 0) {
        w->client_.reset(); // never started
        delete w;           // closes a file already opened
        return nullptr;
    }
    return w;
}

} // namespace

void* zt_net_start_download_by_file(const char* json, zt_net_status_callback status, void* user)
{
    return start_download(json, status, user, true);
}

void* zt_net_start_download_by_time(const char* json, zt_net_status_callback status, void* user)
{
    return start_download(json, status, user, false);
}

int zt_net_stop_download(void* wrapper)
{
    if (!wrapper)
        return -5;
    auto* w = static_cast<zt_download_client_wrapper*>(wrapper);
    int r = w->stop("zt_net_stop_download");
    delete w;
    return r;
}
