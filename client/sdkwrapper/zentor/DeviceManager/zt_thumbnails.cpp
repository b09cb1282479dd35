#include "zt_thumbnails.h"

#include "zt_connection.h"
#include "zt_device.h"
#include "zt_player_ops.h"
#include "zt_record_cache.h"
#include "zt_wrapper_log.h"

#include "ZTPlay.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

using ztbackend::zt_wrapper_log;

namespace {

// The device's picture information (112 bytes): its length, the picture
// flag, the picture kind, and from offset 16 the record it answers (its
// first word is the record's length, 0 when the device does not echo it).
constexpr size_t kInfoSize = 112, kInfoRecord = 16;

const Json::Value& member_of(const Json::Value& v, const char* key)
{
    return v.isObject() && v.isMember(key) ? v[key] : Json::Value::nullSingleton();
}

std::string text_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = member_of(v, key);
    return m.isString() ? m.asString() : std::string();
}

uint32_t unsigned_of(const Json::Value& v)
{
    if (v.isUInt64())
        return uint32_t(v.asUInt64());
    if (v.isInt64())
        return uint32_t(v.asInt64());
    return 0;
}

bool bool_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = member_of(v, key);
    return m.isBool() && m.asBool();
}

void read_date_time(const std::string& text, DateTime& out)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    out = DateTime{uint16_t(y), uint8_t(mo), uint8_t(d), uint8_t(h), uint8_t(mi), uint8_t(s), 0};
}

uint32_t u32_at(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::string span_at(const uint8_t* begin, const uint8_t* end)
{
    DateTime b, e;
    std::memcpy(&b, begin, 8);
    std::memcpy(&e, end, 8);
    char t[64];
    std::snprintf(t, sizeof t, "%04d-%02d-%02d %02d:%02d:%02d - %04d-%02d-%02d %02d:%02d:%02d", b.year, b.month, b.day,
                  b.hour, b.minute, b.second, e.year, e.month, e.day, e.hour, e.minute, e.second);
    return t;
}

// "index", "time", "size" and "type" of a 48-byte record.
Json::Value detail_of(uint32_t index, const uint8_t* e)
{
    Json::Value v(Json::objectValue);
    v["index"] = Json::UInt(index);
    v["time"] = span_at(e + 4, e + 12);
    v["size"] = Json::UInt(u32_at(e + 24));
    v["type"] = Json::UInt(u32_at(e + 20));
    return v;
}

std::vector<uint32_t> indexes_of(const Json::Value& req)
{
    std::vector<uint32_t> out;
    const Json::Value& list = member_of(req, "index");
    if (list.isArray())
        for (const Json::Value& i : list)
            out.push_back(unsigned_of(i));
    return out;
}

std::atomic<uint32_t> s_global_index{0};

} // namespace

// --------------------------------------------------------------------------- remote

remote_playback_thumbnails::remote_playback_thumbnails(CZTDevice* device, const char* ip_or_id)
    : base_instance(device, 8, "remote_playback_thumbnails", ip_or_id)
{
}

remote_playback_thumbnails::~remote_playback_thumbnails()
{
    stop();
}

uint32_t remote_playback_thumbnails::next_index()
{
    for (;;) {
        const uint32_t i = s_global_index.fetch_add(1) + 1;
        if (i != 0)
            return i;
    }
}

int64_t remote_playback_thumbnails::begin_key(const uint8_t* entry)
{
    DateTime b;
    std::memcpy(&b, entry + 4, 8);
    return ztbackend::utc_seconds(b);
}

void remote_playback_thumbnails::read_common(const Json::Value& req)
{
    folder_ = text_of(req, "file directory");
    picture_type_ = text_of(req, "picture type") == "png" ? 6 : 5;
    reverse_ = bool_of(req, "reverse callback");
    channel_ = int(unsigned_of(member_of(req, "channel")));
}

int remote_playback_thumbnails::start(const char* json, qt_status_callback callback, void* user)
{
    Json::Value req;
    if (!ztbackend::json_parse(json, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <remote_playback_thumbnails start> error:zt_parse_json_error\n", ip_or_id_.c_str());
        return -3;
    }
    callback_.store(callback);
    user_.store(user);
    read_common(req);
    const std::string stream = text_of(req, "stream type");
    ZTNetQueryRecordFileByDayParam p;
    std::memset(&p, 0, sizeof p);
    p.channel = uint32_t(channel_);
    p.record_type = unsigned_of(member_of(req, "record type"));
    p.stream_type = uint8_t(stream == "sub stream" ? 1 : stream == "mobile stream" ? 2 : 0);
    read_date_time(text_of(req, "begin time"), p.begin);
    read_date_time(text_of(req, "end time"), p.end);
    p.form = ZTNetRecordDayNewDetailArray;
    p.callback.new_detail_array = ZTNetNewQueryRecordDetailThumbnailsCallbackFunEx;
    p.user = this;
    p.count = uint16_t(unsigned_of(member_of(req, "count")));
    running_.store(true);
    // Both roads: on the HTTP API the search runs on a thread of its handle.
    void* h = connection_ ? ZTNetAsyncQueryRecordFileByDayV1(connection_, &p) : nullptr;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        search_handle_ = h;
    }
    running_.store(h != nullptr);
    zt_wrapper_log("[%s ch:%d] call <remote_playback_thumbnails start> result:%s\n", ip_or_id_.c_str(), channel_,
                   h ? "success" : "fail");
    return h ? 0 : -1;
}

int remote_playback_thumbnails::start_index(const char* json, qt_status_callback callback, void* user)
{
    Json::Value req;
    if (!ztbackend::json_parse(json, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <remote_playback_thumbnails start> error:zt_parse_json_error\n", ip_or_id_.c_str());
        return -3;
    }
    const std::vector<uint32_t> wanted = indexes_of(req);
    if (wanted.empty())
        return -14;
    const Json::Value& ch = member_of(req, "channel");
    const uint32_t channel = unsigned_of(ch);
    std::vector<uint32_t> found;
    std::vector<NewRecordDetailRsp> records;
    if (ch.isIntegral() && channel <= 255 && device_)
        if (RecordCache* c = device_->record_cache(int(channel)))
            records = c->records_for_indexes(wanted, found);
    if (records.empty())
        return -7;
    std::vector<Entry> entries(records.size());
    {
        std::lock_guard<std::mutex> lk(mutex_);
        for (size_t i = 0; i < records.size(); ++i) {
            std::memcpy(entries[i].data(), &records[i], 48);
            time_index_.emplace(begin_key(entries[i].data()), found[i]); // the first index of a second wins
        }
    }
    callback_.store(callback);
    user_.store(user);
    read_common(req);
    running_.store(true);
    bool ok;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        ok = fetch(entries);
    }
    running_.store(ok);
    zt_wrapper_log("[%s ch:%d] call <remote_playback_thumbnails start_index> result:%s\n", ip_or_id_.c_str(), channel_,
                   ok ? "success" : "fail");
    return ok ? 0 : -1;
}

// Holds mutex_.
bool remote_playback_thumbnails::fetch(const std::vector<Entry>& entries)
{
    if (!connection_ || entries.empty())
        return false;
    fetched_ = entries;
    reported_ = 0;
    ZTNetThumbnailsParam p;
    std::memset(&p, 0, sizeof p);
    // The service reads each entry's own length; ours are all 48 bytes.
    std::vector<NewRecordDetailRsp> list(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(&list[i], entries[i].data(), 48);
        list[i].size = 48;
    }
    p.list_param = list.data();
    p.list_param_size = int32_t(list.size());
    p.callback = ZTNetPlaybackThumbnailsCallbackFun;
    p.user = this;
    p.folder = folder_.c_str();
    p.picture_type = picture_type_;
    thumbnail_handle_ = ZTNetStartGetPlaybackThumbnails(connection_, &p);
    return thumbnail_handle_ != nullptr;
}

void remote_playback_thumbnails::send(const char* text)
{
    if (qt_status_callback cb = callback_.load())
        cb(text, user_.load());
}

void remote_playback_thumbnails::ZTNetNewQueryRecordDetailThumbnailsCallbackFunEx(const NewRecordDetailRsp* entries,
                                                                                  int32_t count, void* user)
{
    auto* s = static_cast<remote_playback_thumbnails*>(user);
    if (!s || !entries || count <= 0 || !s->running_.load())
        return;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(entries);
    const uint32_t stride = u32_at(p);
    // A stride of 0 would read one entry over and over: the answer is unusable.
    if (stride == 0)
        return;
    std::vector<Entry> list;
    try {
        list.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        list[size_t(i)].fill(0);
        std::memcpy(list[size_t(i)].data(), p + size_t(i) * stride, std::min<uint32_t>(stride, 48));
    }
    if (s->reverse_)
        std::reverse(list.begin(), list.end());
    std::lock_guard<std::mutex> lk(s->mutex_);
    if (!s->running_.load())
        return;
    Json::Value details(Json::arrayValue);
    for (const Entry& e : list) {
        const uint32_t index = next_index();
        s->time_index_.emplace(begin_key(e.data()), index);
        s->index_record_[index] = e;
        details.append(detail_of(index, e.data()));
    }
    Json::Value v(Json::objectValue);
    v["callback type"] = "day search";
    v["detail info"] = details;
    s->send(ztbackend::json_text(v).c_str());
    if (s->running_.load() && !s->fetch(list))
        zt_wrapper_log("[%s ch:%d] call <remote_playback_thumbnails fetch> result:fail\n", s->ip_or_id_.c_str(),
                       s->channel_);
}

void remote_playback_thumbnails::ZTNetPlaybackThumbnailsCallbackFun(const void* report, void* user)
{
    auto* s = static_cast<remote_playback_thumbnails*>(user);
    if (!s || !s->running_.load())
        return;
    std::lock_guard<std::mutex> lk(s->mutex_);
    if (!s->running_.load() || !s->callback_.load())
        return;
    if (!report) {
        s->send(nullptr); // the service has finished
        return;
    }
    const auto* r = static_cast<const ThumbnailsDecode*>(report);
    // The record this picture answers: echoed in the picture information,
    // else the next one handed to the service.
    uint8_t e[48] = {};
    const auto* info = static_cast<const uint8_t*>(r->info);
    const uint32_t echoed = info && u32_at(info) >= kInfoRecord + 48 ? u32_at(info + kInfoRecord) : 0;
    if (echoed >= 28 && echoed <= 48)
        std::memcpy(e, info + kInfoRecord, echoed);
    else if (s->reported_ < s->fetched_.size())
        std::memcpy(e, s->fetched_[s->reported_].data(), 48);
    ++s->reported_;
    const auto it = s->time_index_.find(begin_key(e));
    Json::Value details(Json::arrayValue);
    details.append(detail_of(it != s->time_index_.end() ? it->second : 0, e));
    Json::Value v(Json::objectValue);
    v["callback type"] = "thumbnail search";
    v["file name"] = r->file ? r->file : "";
    v["detail info"] = details;
    s->send(ztbackend::json_text(v).c_str());
}

int remote_playback_thumbnails::delete_playback_thumbnails(const char* json)
{
    Json::Value req;
    if (!ztbackend::json_parse(json, req) || !req.isObject()) {
        zt_wrapper_log("[%s] call <delete_playback_thumbnails> error:zt_parse_json_error\n", ip_or_id_.c_str());
        return -3;
    }
    const std::vector<uint32_t> wanted = indexes_of(req);
    if (wanted.empty())
        return -14;
    std::vector<uint8_t> entries;
    try {
        entries.reserve(wanted.size() * kDeleteEntry);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    {
        std::lock_guard<std::mutex> lk(mutex_);
        for (uint32_t i : wanted) {
            const auto it = index_record_.find(i);
            if (it == index_record_.end())
                continue;
            const size_t at = entries.size();
            entries.resize(at + kDeleteEntry, 0);
            const uint32_t size = kDeleteEntry;
            std::memcpy(entries.data() + at, &size, 4);
            std::memcpy(entries.data() + at + 72, it->second.data(), 48);
        }
    }
    if (entries.empty())
        return -7;
    if (const uint32_t old = delete_request_.exchange(0))
        ZTNetRemoteTestStopEx(connection_, nullptr, old);
    if (!connection_ || !running_.load())
        return -1;
    ZTNetRemoteTestParam p;
    std::memset(&p, 0, sizeof p);
    p.type = kDeleteCommand;
    p.data = entries.data();
    p.length = uint32_t(entries.size());
    p.user = this;
    p.callback = ZTRemoteTestCallbackFun;
    p.timeout_ms = 10000;
    const uint32_t id = ZTNetRemoteTestEx(connection_, &p);
    delete_request_.store(id);
    return id ? 0 : -1;
}

void remote_playback_thumbnails::ZTRemoteTestCallbackFun(uint32_t command, void* data, uint32_t length, void* user)
{
    auto* s = static_cast<remote_playback_thumbnails*>(user);
    if (!s || command != kDeleteCommand || !s->running_.load())
        return;
    std::lock_guard<std::mutex> lk(s->mutex_);
    if (!s->running_.load() || !s->callback_.load())
        return;
    Json::Value v(Json::objectValue);
    v["callback type"] = "thumbnail delete";
    const auto* p = static_cast<const uint8_t*>(data);
    if (p && length >= 4) {
        const uint32_t stride = u32_at(p);
        Json::Value details(Json::arrayValue);
        // Entries shorter than the fields read, or a stride of 0, give none.
        const uint32_t n = stride >= kDeleteEntry ? length / stride : 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* e = p + size_t(i) * stride;
            uint8_t rec[48] = {};
            std::memcpy(rec, e + 72, 48);
            const auto it = s->time_index_.find(begin_key(rec));
            Json::Value d = detail_of(it != s->time_index_.end() ? it->second : 0, rec);
            d["status"] = u32_at(e + 4) == 0 ? "success" : "fail";
            details.append(d);
        }
        v["detail info"] = details;
    }
    s->send(ztbackend::json_text(v).c_str());
}

int remote_playback_thumbnails::stop()
{
    void* search;
    void* thumbs;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        search = search_handle_;
        thumbs = thumbnail_handle_;
    }
    if (!running_.load() && !search && !thumbs && !delete_request_.load())
        return 0;
    running_.store(false);
    // The SDK stops wait for their callbacks, which take mutex_: not held here.
    if (search && connection_)
        ZTNetAsyncQueryRecordFileStopV1(connection_, search); // after it no search callback runs
    {
        std::lock_guard<std::mutex> lk(mutex_);
        search_handle_ = nullptr;
        thumbs = thumbnail_handle_; // the search reply may have started the service
        thumbnail_handle_ = nullptr;
    }
    if (thumbs)
        ZTNetStopGetPlaybackThumbnails(&thumbs);
    if (const uint32_t id = delete_request_.exchange(0))
        ZTNetRemoteTestStopEx(connection_, nullptr, id);
    {
        std::lock_guard<std::mutex> lk(mutex_);
        picture_type_ = 5;
        reverse_ = false;
        callback_.store(nullptr);
        user_.store(nullptr);
        time_index_.clear();
        fetched_.clear();
    }
    zt_wrapper_log("[%s ch:%d] call <remote_playback_thumbnails stop> result:success\n", ip_or_id_.c_str(), channel_);
    return 0;
}

// --------------------------------------------------------------------------- local

local_playback_thumbnails::local_playback_thumbnails()
    : base_instance(nullptr, 5, "local_playback_thumbnails", ":")
{
}

local_playback_thumbnails::~local_playback_thumbnails()
{
    stop();
}

int local_playback_thumbnails::start(const char* json, qt_thumbnail_picture_callback callback, void* user)
{
    Json::Value req;
    if (!ztbackend::json_parse(json, req) || !req.isObject()) {
        zt_wrapper_log("[:] call <local_playback_thumbnails start> error:zt_parse_json_error\n");
        return -3;
    }
    const int kind = text_of(req, "picture type") == "png" ? 1 : 2;
    player_ = ZTPlayCreatePlayInstance(ZTPLAY_KIND_THUMBNAIL);
    play_handle_.store(player_);
    if (!player_) {
        zt_wrapper_log("[:] call <local_playback_thumbnails start> result:fail\n");
        return -1;
    }
    callback_.store(callback);
    user_.store(user);
    PlayFileListEntryV1 e;
    std::memset(&e, 0, sizeof e);
    std::snprintf(e.path, sizeof e.path, "%s", text_of(req, "file name").substr(0, 1023).c_str());
    std::snprintf(e.password, sizeof e.password, "%s", text_of(req, "password").substr(0, 63).c_str());
    ZTPlayNewOpenPlayFileListExParamV1 p;
    std::memset(&p, 0, sizeof p);
    p.entries = &e;
    p.count = 1;
    const int r = ztbackend::file_open_result(ZTPlayNewOpenPlayFileListExV1(player_, &p));
    if (r != 0) {
        static const struct { int code; const char* name; } names[] = {
            {-8, "zt_file_not_found"}, {-9, "zt_file_access_error"}, {-10, "zt_need_input_password"},
            {-15, "zt_hk_mp4_file"}, {-16, "zt_unknown_mp4_file"}};
        const char* name = "zt_unknown_error";
        for (const auto& n : names)
            if (n.code == r)
                name = n.name;
        zt_wrapper_log("[:] call <local_playback_thumbnails start> error:%s\n", name);
        return r;
    }
    ZTPlaySetCapturePictureCallback(player_, kind, CAPTURE_PICTURE_CALLBACK_FUN, this);
    ZTPlaySetCallbackMessageEx(player_, THUMBNAILS_PLAY_FUN_CALLBACK_FUN, this);
    running_.store(true);
    ZTPlayStartPlay(player_);
    zt_wrapper_log("[:] call <local_playback_thumbnails start> result:success\n");
    return 0;
}

int local_playback_thumbnails::stop()
{
    if (!running_.load() && !player_)
        return 0;
    running_.store(false);
    if (player_) {
        ZTPlayStopPlay(player_);
        ZTPlayDestroyPlayInstance(player_); // returns once the instance calls back no more
        player_ = nullptr;
        play_handle_.store(nullptr);
    }
    {
        std::lock_guard<std::mutex> lk(mutex_);
        callback_.store(nullptr);
        user_.store(nullptr);
    }
    zt_wrapper_log("[:] call <local_playback_thumbnails stop> result:success\n");
    return 0;
}

int local_playback_thumbnails::input_local_playback_time(uint64_t ms)
{
    if (!running_.load() || !player_)
        return -1;
    return ZTPlaySetCurPlayedTime(player_, ms * 1000) == 0 ? 0 : -1;
}

void local_playback_thumbnails::CAPTURE_PICTURE_CALLBACK_FUN(void* data, int length, uint64_t, void* user)
{
    auto* s = static_cast<local_playback_thumbnails*>(user);
    if (!data || length <= 0 || !s || !s->running_.load())
        return;
    std::lock_guard<std::mutex> lk(s->mutex_);
    if (qt_thumbnail_picture_callback cb = s->running_.load() ? s->callback_.load() : nullptr)
        cb(static_cast<unsigned char*>(data), unsigned(length), nullptr, s->user_.load());
}

// The session has no status callback: the player's messages are logged only.
void local_playback_thumbnails::THUMBNAILS_PLAY_FUN_CALLBACK_FUN(unsigned message, void* user)
{
    if (user)
        zt_wrapper_log("[:] local_playback_thumbnails message:%u\n", message);
}
