#include "zt_search_record.h"

#include "zt_connection.h"
#include "zt_wrapper_log.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

using ztbackend::zt_wrapper_log;

namespace {

const Json::Value& member_of(const Json::Value& v, const char* key)
{
    return v.isObject() && v.isMember(key) ? v[key] : Json::Value::nullSingleton();
}

std::string text_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = member_of(v, key);
    return m.isString() ? m.asString() : std::string();
}

uint32_t unsigned_of(const Json::Value& v, const char* key)
{
    const Json::Value& m = member_of(v, key);
    if (m.isUInt64())
        return uint32_t(m.asUInt64());
    if (m.isInt64())
        return uint32_t(m.asInt64());
    return 0;
}

int stream_code_of(const std::string& word)
{
    return word == "sub stream" ? 1 : word == "mobile stream" ? 2 : 0;
}

void read_date_time(const std::string& text, DateTime& out)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    out.year = uint16_t(y);
    out.month = uint8_t(mo);
    out.day = uint8_t(d);
    out.hour = uint8_t(h);
    out.minute = uint8_t(mi);
    out.second = uint8_t(s);
    out.reserved = 0;
}

std::string span_text(const DateTime& b, const DateTime& e)
{
    char t[64];
    std::snprintf(t, sizeof t, "%04d-%02d-%02d %02d:%02d:%02d - %04d-%02d-%02d %02d:%02d:%02d", b.year, b.month, b.day,
                  b.hour, b.minute, b.second, e.year, e.month, e.day, e.hour, e.minute, e.second);
    return t;
}

} // namespace

search_record::search_record(CZTDevice* device, const char* ip_or_id, Caches* caches, std::mutex* caches_mutex,
                             const std::string& address, uint32_t media_port)
    : base_instance(device, 9, "search_record", ip_or_id)
    , caches_(caches)
    , caches_mutex_(caches_mutex)
    , address_(address)
    , media_port_(media_port)
{
}

search_record::~search_record()
{
    stop();
}

int search_record::last_day(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

RecordCache* search_record::cache_of(Caches& caches, std::mutex& mu, int channel, const std::string& address,
                                     uint32_t media_port)
{
    if (channel < 0 || channel > 255)
        return nullptr;
    std::lock_guard<std::mutex> lk(mu);
    auto& slot = caches[size_t(channel)];
    if (!slot)
        slot.reset(new RecordCache(address, media_port, channel));
    return slot.get();
}

void search_record::send(qt_status_callback cb, const char* text)
{
    if (cb)
        cb(text, user_.load());
}

int search_record::start_month(const char* json, qt_status_callback callback, void* user)
{
    Json::Value req;
    if (!ztbackend::json_parse(json, req)) {
        zt_wrapper_log("[%s] call <search_record start> error:zt_parse_json_error\n", ip_or_id_.c_str());
        return -3;
    }
    stream_code_ = stream_code_of(text_of(req, "stream type"));
    const uint32_t record_type = unsigned_of(req, "record type");
    short year = 0;
    signed char month = 0;
    std::sscanf(text_of(req, "time").c_str(), "%hd-%hhd", &year, &month);
    const int last = last_day(year, month);
    if (last == 0) {
        // The month table and the record have room for months 1 to 12 only.
        zt_wrapper_log("[%s ch:%d] call <search_record_month start> error:zt_month_out_of_range\n", ip_or_id_.c_str(),
                       channel_);
        return -1;
    }
    month_callback_.store(callback);
    user_.store(user);

    ZTNetQueryRecordFileByMonthParam p;
    std::memset(&p, 0, sizeof p);
    const Json::Value& ch = member_of(req, "channel");
    const std::string list = ch.isString() ? ch.asString() : std::string();
    if (ch.isIntegral()) {
        const int64_t n = ch.asInt64();
        if (n >= 0 && n <= 255)
            p.channel_mask[n / 32] |= 1u << (n % 32);
    } else if (list.empty() || list == "all") {
        for (auto& w : p.channel_mask)
            w = 0xFFFFFFFFu;
    } else {
        std::istringstream words(list);
        std::string word;
        while (words >> word) {
            // Leading digits only; numbers past 255 have no bit in the mask.
            const long n = std::isdigit(uint8_t(word[0])) ? std::strtol(word.c_str(), nullptr, 10) : 0;
            if (n >= 0 && n <= 255)
                p.channel_mask[n / 32] |= 1u << (n % 32);
        }
    }
    p.record_type = record_type;
    p.stream_type = uint8_t(stream_code_);
    p.begin = DateTime{uint16_t(year), uint8_t(month), 1, 0, 0, 0, 0};
    p.end = DateTime{uint16_t(year), uint8_t(month), uint8_t(last), 23, 59, 59, 0};
    p.user = this;
    p.array_callback = ZTNetQueryRecordDayOutlineCallbackFunEx;
    p.status_callback = ZTNetQueryRecordStatusCallbackFun;
    running_.store(true);
    search_handle_ = connection_ ? ZTNetAsyncQueryRecordFileByMonthV1(connection_, &p) : nullptr;
    running_.store(search_handle_ != nullptr);
    zt_wrapper_log("[%s ch:%d] call <search_record_month start> result:%s\n", ip_or_id_.c_str(), channel_,
                   search_handle_ ? "success" : "fail");
    return search_handle_ ? 0 : -1;
}

int search_record::start_day(const char* json, qt_status_callback callback, void* user, bool new_search)
{
    Json::Value req;
    if (!ztbackend::json_parse(json, req)) {
        zt_wrapper_log("[%s] call <search_record start> error:zt_parse_json_error\n", ip_or_id_.c_str());
        return -3;
    }
    stream_code_ = stream_code_of(text_of(req, "stream type"));
    const uint32_t record_type = unsigned_of(req, "record type");
    const uint32_t count = unsigned_of(req, "count");
    ZTNetQueryRecordFileByDayParam p;
    std::memset(&p, 0, sizeof p);
    read_date_time(text_of(req, "begin time"), p.begin);
    read_date_time(text_of(req, "end time"), p.end);
    day_callback_.store(callback);
    user_.store(user);
    const uint32_t channel = unsigned_of(req, "channel");
    channel_ = int(channel);
    p.channel = channel;
    p.stream_type = uint8_t(stream_code_);
    const Json::Value& smart = member_of(req, "enable_smart_search");
    // The pages send 1; older callers true.
    if ((smart.isBool() && smart.asBool()) || (smart.isIntegral() && smart.asInt64() != 0)) {
        const Json::Value& region = member_of(req, "smart_region");
        if (region.isArray()) {
            p.smart = 1;
            for (Json::ArrayIndex i = 0; i < region.size() && i < 18; ++i)
                p.region[i] = region[i].isUInt64() ? uint32_t(region[i].asUInt64())
                              : region[i].isInt64() ? uint32_t(region[i].asInt64()) : 0;
        }
    }
    const bool wide = count != 0 || new_search;
    p.form = wide ? ZTNetRecordDayNewDetailArray : ZTNetRecordDayDetailArray;
    if (wide)
        p.callback.new_detail_array = ZTNetNewQueryRecordDetailCallbackFunEx;
    else
        p.callback.detail_array = ZTNetQueryRecordDetailCallbackFunEx;
    if (channel <= 255) {
        // Results of an earlier search must not mix with the new ones.
        if (RecordCache* c = cache_of(*caches_, *caches_mutex_, int(channel), address_, media_port_))
            c->reset(true);
    }
    p.record_type = record_type;
    p.user = this;
    p.status_callback = ZTNetQueryRecordStatusCallbackFun;
    p.count = uint16_t(count);
    running_.store(true);
    search_handle_ = connection_ ? ZTNetAsyncQueryRecordFileByDayV1(connection_, &p) : nullptr;
    running_.store(search_handle_ != nullptr);
    zt_wrapper_log("[%s ch:%d] call <search_record_day start> result:%s\n", ip_or_id_.c_str(), channel_,
                   search_handle_ ? "success" : "fail");
    return search_handle_ ? 0 : -1;
}

int search_record::stop()
{
    if (!running_.load() && !search_handle_)
        return 0;
    running_.store(false);
    if (connection_ && search_handle_)
        ZTNetAsyncQueryRecordFileStopV1(connection_, search_handle_); // no callback of it runs after this
    search_handle_ = nullptr;
    connection_ = nullptr;
    stream_code_ = 0;
    const bool month = month_callback_.load() != nullptr;
    user_.store(nullptr);
    day_callback_.store(nullptr);
    month_callback_.store(nullptr);
    zt_wrapper_log(month ? "[%s ch:%d] call <search_record_month stop> result:success\n"
                         : "[%s ch:%d] call <search_record_day stop> result:success\n",
                   ip_or_id_.c_str(), channel_);
    return 0;
}

void search_record::ZTNetQueryRecordDayOutlineCallbackFunEx(const RecordDayOutlineRsp* entries, int32_t count,
                                                            void* user)
{
    auto* s = static_cast<search_record*>(user);
    if (!s || !s->running_.load())
        return;
    qt_status_callback cb = s->month_callback_.load();
    if (!cb)
        return;
    if (entries && count > 0) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(entries);
        uint32_t stride = entries->size;
        for (int32_t i = 0; i < count && s->running_.load() && stride > 0; ++i) {
            uint8_t e[12] = {};
            std::memcpy(e, p + size_t(i) * stride, std::min<uint32_t>(stride, 12));
            Json::Value v(Json::objectValue);
            v["day"] = e[7];
            s->send(cb, ztbackend::json_text(v).c_str());
        }
    }
    s->send(cb, nullptr);
}

void search_record::day_answer(const void* entries, int32_t count, bool wide)
{
    qt_status_callback cb = day_callback_.load();
    if (!cb)
        return;
    std::vector<uint32_t> indexes;
    bool stored = false;
    if (entries && count > 0 && channel_ >= 0 && channel_ <= 255) {
        RecordCache* c = cache_of(*caches_, *caches_mutex_, channel_, address_, media_port_);
        stored = wide ? c->save_new_records(stream_code_, entries, count, indexes)
                      : c->save_records(stream_code_, entries, count, indexes);
    }
    if (stored) {
        const uint8_t* p = static_cast<const uint8_t*>(entries);
        uint32_t stride = 0;
        std::memcpy(&stride, p, 4);
        const size_t width = wide ? 48 : 28;
        for (int32_t i = 0; i < count && running_.load(); ++i) {
            uint8_t e[48] = {};
            std::memcpy(e, p + size_t(i) * stride, std::min<size_t>(stride, width));
            DateTime b, en;
            std::memcpy(&b, e + 4, 8);
            std::memcpy(&en, e + 12, 8);
            uint32_t type = 0, size = 0;
            std::memcpy(&type, e + 20, 4);
            std::memcpy(&size, e + 24, 4);
            Json::Value v(Json::objectValue);
            v["index"] = Json::UInt(indexes[size_t(i)]);
            v["time"] = span_text(b, en);
            v["size"] = Json::UInt(size);
            v["type"] = Json::UInt(type);
            if (wide) {
                int32_t id = 0, disk = 0;
                std::memcpy(&id, e + 28, 4);
                std::memcpy(&disk, e + 32, 4);
                v["record id"] = id;
                v["disk event id"] = disk;
            }
            send(cb, ztbackend::json_text(v).c_str());
        }
    }
    send(cb, nullptr);
}

void search_record::ZTNetQueryRecordDetailCallbackFunEx(const RecordDetailRsp* entries, int32_t count, void* user)
{
    auto* s = static_cast<search_record*>(user);
    if (s && s->running_.load())
        s->day_answer(entries, count, false);
}

void search_record::ZTNetNewQueryRecordDetailCallbackFunEx(const NewRecordDetailRsp* entries, int32_t count,
                                                           void* user)
{
    auto* s = static_cast<search_record*>(user);
    if (s && s->running_.load())
        s->day_answer(entries, count, true);
}

void search_record::ZTNetQueryRecordStatusCallbackFun(const QueryStatusCallbackInfo* info, void* user)
{
    auto* s = static_cast<search_record*>(user);
    if (!s || !info || !s->running_.load() || (info->no_right == 0 && info->failed == ZTNetSearchNotFailed))
        return;
    Json::Value v(Json::objectValue);
    if (info->no_right) {
        v["status"] = "no authority";
    } else {
        // The page tells a failed search from a day without recordings.
        v["status"] = "failed";
        v["reason"] = info->failed == ZTNetSearchRefused  ? "refused"
                      : info->failed == ZTNetSearchUnreadable ? "unreadable"
                                                              : "connection lost";
        if (info->result)
            v["result"] = Json::UInt(info->result);
        const std::string code(info->error_code, strnlen(info->error_code, sizeof info->error_code));
        if (!code.empty())
            v["error code"] = code;
    }
    const std::string text = ztbackend::json_text(v);
    s->send(s->day_callback_.load(), text.c_str());
    s->send(s->month_callback_.load(), text.c_str());
}
