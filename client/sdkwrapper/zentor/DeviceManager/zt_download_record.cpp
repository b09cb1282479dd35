#include "zt_download_record.h"

#include "zt_connection.h"
#include "zt_wrapper_log.h"

#include <json/json.h>

#include <chrono>
#include <cstring>

using ztbackend::zt_wrapper_log;

download_record::download_record(CZTDevice* device, const char* ip_or_id)
    : base_instance(device, 1, "download_record", ip_or_id)
{
}

download_record::~download_record()
{
    stop();
}

const char* download_record::status_text(uint32_t id)
{
    switch (id) {
    case 290: return "download close";
    case 291: return "download ok";
    case 292: return "no file";
    // The device stalled or closed the transfer as often as it may (told
    // by the session's end, no status of the SDK).
    case 293: return "download broken off";
    case 294: return "storage record file err";
    case 295: return "download percent";
    case 306: return "device playback";
    case 307: return "hdd format";
    case 308: return "not enough bandwidth";
    case 310: return "no authority";
    case 311: return "modify hdd";
    default: return "unknown error";
    }
}

int download_record::begin(const char* json, qt_status_callback callback, void* user, bool json_only,
                           size_t name_room, std::string& name, int32_t& max_size)
{
    Json::Value req;
    if (!ztbackend::json_parse(json, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <download_record start> error:zt_parse_json_error\n", ip_or_id_.c_str());
        return -3;
    }
    const Json::Value& file = req["file name"];
    name = file.isString() ? file.asString() : std::string();
    if (name.empty())
        return -1;
    // A name cut to the SDK's field would be another file: refused whole.
    if (name.size() >= name_room) {
        zt_wrapper_log("[%s] call <download_record start> error:file name of %zu bytes, at most %zu\n", ip_or_id_.c_str(),
                       name.size(), name_room - 1);
        return -1;
    }
    const Json::Value& max = req["max single file size"];
    max_size = max.isInt() ? max.asInt() : 0;
    status_callback_.store(callback);
    user_.store(user);
    json_only_ = json_only;
    return 0;
}

bool download_record::is_final(uint32_t id)
{
    switch (id) {
    case 290: case 294: case 306: case 307: case 308: case 310: case 311: return true;
    default: return false;
    }
}

void download_record::watch(void* handle)
{
    const auto every = std::chrono::milliseconds(100);
    std::unique_lock<std::mutex> lk(watch_mutex_);
    while (running_.load()) {
        watch_cv_.wait_for(lk, every);
        if (!running_.load())
            return;
        if (ZTNetDownloadFileEnded(handle) != 1)
            continue;
        if (final_seen_.load() || json_only_)
            return;
        lk.unlock();
        std::lock_guard<std::mutex> sl(mutex_);
        qt_status_callback cb = status_callback_.load();
        if (cb && running_.load()) {
            Json::Value v(Json::objectValue);
            v["status"] = status_text(293);
            v["percent"] = 0;
            cb(ztbackend::json_text(v).c_str(), user_.load());
        }
        return;
    }
}

void download_record::finish(void* handle)
{
    download_handle_ = handle;
    running_.store(handle != nullptr);
    if (handle)
        watcher_ = std::thread([this, handle] { watch(handle); });
    zt_wrapper_log("[%s ch:%d] call <download_record start> result:%s\n", ip_or_id_.c_str(), int(channel_),
                   handle ? "success" : "fail");
}

int download_record::start_by_file(const char* json, const Source& src, qt_status_callback callback, void* user,
                                   bool json_only)
{
    std::string name;
    int32_t max_size = 0;
    char names[1][512] = {};
    if (const int r = begin(json, callback, user, json_only, sizeof names[0], name, max_size))
        return r;
    channel_ = src.channel;
    std::memcpy(names[0], name.data(), name.size());
    ZTNetDownloadByFileParam p;
    std::memset(&p, 0, sizeof p);
    p.channel = src.channel;
    p.stream_type = int8_t(src.stream_code);
    p.entry_form = src.long_form ? 2 : 1;
    p.entries = src.entry;
    p.targets = names;
    p.count = 1;
    p.status_callback = ZTNetDownloadRecordStatusCallbackExFun;
    p.user = this;
    p.max_file_mib = max_size;
    p.json_status_callback = ZTNetDownloadRecordHttpStatusCallbackExFun;
    running_.store(true); // statuses may come before the start returns
    finish(connection_ ? ZTNetStartDownloadByFile(connection_, &p) : nullptr);
    return download_handle_ ? 0 : -1;
}

int download_record::start_by_time(const char* json, const Source& src, const DateTime& b, const DateTime& e,
                                   uint64_t expected_size, qt_status_callback callback, void* user, bool json_only)
{
    std::string name;
    int32_t max_size = 0;
    if (const int r = begin(json, callback, user, json_only, sizeof ZTNetDownloadByTimeParam::path, name, max_size))
        return r;
    channel_ = src.channel;
    ZTNetDownloadByTimeParam p;
    std::memset(&p, 0, sizeof p);
    p.channel = src.channel;
    p.record_type = src.record_type;
    p.stream_type = int8_t(src.stream_code);
    p.begin = b;
    p.end = e;
    std::memcpy(p.path, name.data(), name.size());
    p.end_marks = 1;
    p.expected_size = expected_size;
    p.status_callback = ZTNetDownloadRecordStatusCallbackExFun;
    p.user = this;
    p.max_file_mib = max_size;
    p.json_status_callback = ZTNetDownloadRecordHttpStatusCallbackExFun;
    running_.store(true);
    finish(connection_ ? ZTNetStartDownloadByTime(connection_, &p) : nullptr);
    return download_handle_ ? 0 : -1;
}

int download_record::stop()
{
    if (!running_.load() && !download_handle_)
        return 0;
    running_.store(false);
    {
        std::lock_guard<std::mutex> lk(watch_mutex_);
        watch_cv_.notify_all();
    }
    if (watcher_.joinable())
        watcher_.join();
    if (download_handle_) {
        ZTNetStopDownloadFile(&download_handle_); // returns when the download thread has ended
        download_handle_ = nullptr;
    }
    user_.store(nullptr);
    status_callback_.store(nullptr);
    zt_wrapper_log("[%s ch:%d] call <download_record stop> result:success\n", ip_or_id_.c_str(), int(channel_));
    return 0;
}

void download_record::ZTNetDownloadRecordStatusCallbackExFun(uint32_t id, uint32_t percent, uint32_t, void* user)
{
    auto* s = static_cast<download_record*>(user);
    if (!s || !s->running_.load() || s->json_only_)
        return;
    if (is_final(id))
        s->final_seen_.store(true);
    std::lock_guard<std::mutex> lk(s->mutex_);
    qt_status_callback cb = s->status_callback_.load();
    if (!cb || !s->running_.load())
        return;
    Json::Value v(Json::objectValue);
    v["status"] = status_text(id);
    v["percent"] = Json::UInt(percent);
    cb(ztbackend::json_text(v).c_str(), s->user_.load());
}

void download_record::ZTNetDownloadRecordHttpStatusCallbackExFun(const char* text, void* user)
{
    auto* s = static_cast<download_record*>(user);
    if (!s || !text || !s->running_.load())
        return;
    std::lock_guard<std::mutex> lk(s->mutex_);
    qt_status_callback cb = s->status_callback_.load();
    if (cb && s->running_.load())
        cb(text, s->user_.load());
}
