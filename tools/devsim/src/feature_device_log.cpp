// The simulated device's own log and its three searches: the log query
// (328) on a side connection, the JSON request "LOG_getlogInfo" (429)
// answered in chunks, and the HTTP API's "/API/Maintenance/Log/Search".
#include "features_io.h"
#include "json_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

namespace zt_devsim {

namespace {

constexpr uint16_t kLog = 328, kJson = 429;
constexpr size_t kEntry = 64;

long long key_of(int y, int mo, int d, int h, int mi, int s)
{
    return ((((static_cast<long long>(y) * 100 + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + s;
}

long long key_of(const DeviceLogEntry& e) { return key_of(e.year, e.month, e.day, e.hour, e.minute, e.second); }

std::string time_text(int y, int mo, int d, int h, int mi, int s)
{
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return b;
}

// The device's packing of a time: byte 0 zero, second, minute, hour, day,
// month, then the year.
void put_time(uint8_t* p, const DeviceLogEntry& e)
{
    p[0] = 0;
    p[1] = uint8_t(e.second);
    p[2] = uint8_t(e.minute);
    p[3] = uint8_t(e.hour);
    p[4] = uint8_t(e.day);
    p[5] = uint8_t(e.month);
    put_u16(p + 6, uint16_t(e.year));
}

void put_text(uint8_t* entry, size_t from, size_t to, const std::string& t)
{
    std::memcpy(entry + from, t.data(), std::min(t.size(), to - from)); // a full field has no zero
}

// A span's time in the device's packing (all zero: none).
void put_span_time(uint8_t* p, const int t[6])
{
    p[0] = 0;
    p[1] = uint8_t(t[5]);
    p[2] = uint8_t(t[4]);
    p[3] = uint8_t(t[3]);
    p[4] = uint8_t(t[2]);
    p[5] = uint8_t(t[1]);
    put_u16(p + 6, uint16_t(t[0]));
}

// Writes the entry's record into p, kEntry bytes cleared.
void put_entry(uint8_t* p, const DeviceLogEntry& e)
{
    put_time(p, e);
    p[8] = uint8_t(e.level);
    p[9] = uint8_t(e.main_type);
    put_u16(p + 12, uint16_t(e.operation));
    const std::string& target = e.target_user.empty() ? e.user : e.target_user;
    switch (e.main_type) {
    case 0:
        put_text(p, 16, 28, e.user);
        put_span_time(p + 28, e.from);
        put_span_time(p + 36, e.to);
        put_text(p, 44, 64, e.ip);
        break;
    case 1: put_text(p, 16, 32, e.user); put_text(p, 32, 64, e.ip); break;
    case 2: put_u32(p + 16, uint32_t(e.channel)); p[20] = e.record ? 1 : 0; break;
    case 3: put_text(p, 16, 28, e.user); put_text(p, 28, 40, target); put_text(p, 40, 64, e.ip); break;
    case 4:
        put_text(p, 16, 32, e.user);
        put_span_time(p + 32, e.from);
        put_span_time(p + 40, e.to);
        put_text(p, 48, 64, e.ip);
        break;
    case 5:
        put_text(p, 16, 28, e.user);
        put_u32(p + 28, uint32_t(e.disk));
        put_text(p, 32, 47, e.disk_serial);
        p[47] = uint8_t(int8_t(e.result));
        put_text(p, 48, 64, e.ip);
        break;
    case 6: put_text(p, 16, 32, e.user); p[32] = e.network_record ? 1 : 0; put_text(p, 48, 64, e.ip); break;
    default: break;
    }
}

// Whether the entry is within [from, to] and of the main type (255 or -1: all).
bool selected(const DeviceLogEntry& e, long long from, long long to, int main_type)
{
    const long long k = key_of(e);
    return k >= from && k <= to && (main_type == 255 || main_type == -1 || e.main_type == main_type);
}

// The entries selected, in the order the device keeps them.
std::vector<DeviceLogEntry> select(const std::vector<DeviceLogEntry>& log, long long from, long long to, int main_type)
{
    std::vector<DeviceLogEntry> out;
    for (const DeviceLogEntry& e : log)
        if (selected(e, from, to, main_type))
            out.push_back(e);
    return out;
}

const char* const kHttpNames[] = {"System", "Operate", "Alarm", "Account", "Record", "Storage", "Network", "AI"};

std::string http_name(int main_type)
{
    return main_type >= 0 && main_type < 8 ? kHttpNames[main_type] : "Other";
}

int http_code(const std::string& name)
{
    for (int i = 0; i < 8; ++i)
        if (name == kHttpNames[i])
            return i;
    return name == "All" ? -1 : -2;
}

int int_of(const Json::Value& v, const char* key)
{
    return v.isObject() && v[key].isIntegral() ? v[key].asInt() : 0;
}

bool parse_json(const Bytes& payload, Json::Value& out)
{
    const auto end = std::find(payload.begin(), payload.end(), uint8_t(0));
    const std::string text(payload.begin(), end);
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    return r->parse(text.data(), text.data() + text.size(), &out, &errors);
}

Json::Value json_entry(const DeviceLogEntry& e)
{
    Json::Value t(Json::objectValue);
    t["year"] = e.year;
    t["month"] = e.month;
    t["day"] = e.day;
    t["hour"] = e.hour;
    t["minute"] = e.minute;
    t["second"] = e.second;
    Json::Value v(Json::objectValue);
    v["MainType"] = e.main_type;
    v["Operation"] = e.operation;
    v["Level"] = e.level;
    v["time"]["time"] = t;
    v["SubInfo"]["ChnID"] = e.channel;
    v["SubInfo"]["UserName"] = e.user;
    v["SubInfo"]["IPaddr"] = e.ip;
    return v;
}

bool answer_json_search(Features::Impl& f, FeatureIo& io, const Message& m, const Json::Value& req)
{
    const Json::Value& d = req["data"];
    const Json::Value& s = d["StartTime"]["time"];
    const Json::Value& e = d["EndTime"]["time"];
    DeviceLogSearch search;
    search.form = DeviceLogSearch::Form::Json;
    search.connection = io.connection;
    search.start = time_text(int_of(s, "year"), int_of(s, "month"), int_of(s, "day"), int_of(s, "hour"),
                             int_of(s, "minute"), int_of(s, "second"));
    search.end = time_text(int_of(e, "year"), int_of(e, "month"), int_of(e, "day"), int_of(e, "hour"),
                           int_of(e, "minute"), int_of(e, "second"));
    search.main_type = int_of(d, "MainType");
    search.sub_type = int_of(d, "SubType");
    std::vector<DeviceLogEntry> found;
    DeviceLogChunks chunks;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        found = select(f.device_log,
                       key_of(int_of(s, "year"), int_of(s, "month"), int_of(s, "day"), int_of(s, "hour"),
                              int_of(s, "minute"), int_of(s, "second")),
                       key_of(int_of(e, "year"), int_of(e, "month"), int_of(e, "day"), int_of(e, "hour"),
                              int_of(e, "minute"), int_of(e, "second")),
                       search.main_type);
        chunks = f.log_chunks;
        search.sent = int(found.size());
        f.log_searches.push_back(search);
    }
    const size_t per = size_t(std::max(1, chunks.per_chunk));
    size_t at = 0;
    do {
        if (at > 0 && chunks.delay_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(chunks.delay_ms));
        Json::Value root(Json::objectValue);
        root["msgType"] = "LOG_getlogInfo";
        Json::Value& data = root["data"];
        data["logInfo"] = Json::Value(Json::arrayValue);
        const size_t end = std::min(found.size(), at + per);
        for (; at < end; ++at)
            data["logInfo"].append(json_entry(found[at]));
        data["SendOver"] = at >= found.size() && !chunks.never_end ? 1 : 0;
        const std::string text = json_text(root);
        uint16_t ack = 0;
        Bytes body(text.begin(), text.end());
        if (!f.scripted(io, m.type, ack, body) || !io.reply(ack, body))
            return true;
    } while (at < found.size());
    return true;
}

} // namespace

std::vector<DeviceLogEntry> seed_device_log()
{
    const std::time_t now = std::time(nullptr);
    std::vector<DeviceLogEntry> log;
    // Minutes before now, main type, operation, channel, HTTP sub type.
    struct Seed {
        int minutes_ago, main_type, operation, channel;
        const char* sub_type;
    } seeds[] = {{90, 0, 0, 0, "Power On"},      {75, 3, 2, 0, "Login"},         {60, 1, 12, 0, "Parameter Change"},
                 {45, 2, 3, 0, "Motion"},        {30, 4, 20, 1, "Record Start"}, {15, 5, 30, 0, "Disk Check"}};
    for (const Seed& s : seeds) {
        const std::time_t at = now - std::time_t(s.minutes_ago) * 60;
        std::tm t{};
        localtime_r(&at, &t);
        DeviceLogEntry e;
        e.year = t.tm_year + 1900;
        e.month = t.tm_mon + 1;
        e.day = t.tm_mday;
        e.hour = t.tm_hour;
        e.minute = t.tm_min;
        e.second = t.tm_sec;
        e.main_type = s.main_type;
        e.operation = s.operation;
        e.channel = s.channel;
        e.http_sub_type = s.sub_type;
        log.push_back(e);
    }
    return log;
}

std::vector<DeviceLogEntry> device_log_of_days(int days, std::time_t now)
{
    // One day's events: hour, minute, type, operation, level, HTTP sub type.
    struct Event {
        int hour, minute, main_type, operation, level;
        const char* sub_type;
    } const day[] = {{0, 30, 0, 1, 0, "Time Sync"},       {7, 55, 3, 2, 0, "Login"},
                     {8, 10, 1, 12, 0, "Parameter Change"}, {9, 20, 2, 3, 1, "Motion"},
                     {11, 0, 4, 20, 0, "Record Start"},     {13, 40, 5, 30, 0, "Disk Check"},
                     {15, 5, 6, 40, 1, "Network Disconnect"}, {17, 45, 7, 50, 1, "Line Crossing"},
                     {19, 15, 2, 4, 2, "Alarm Input"},      {21, 30, 3, 3, 0, "Logout"}};
    std::tm today{};
    localtime_r(&now, &today);
    std::vector<DeviceLogEntry> log;
    for (int d = days - 1; d >= 0; --d) {
        std::tm t = today;
        t.tm_mday -= d;
        t.tm_hour = 12;
        t.tm_min = t.tm_sec = 0;
        t.tm_isdst = -1;
        const std::time_t noon = std::mktime(&t); // normalises the date
        std::tm date{};
        localtime_r(&noon, &date);
        for (const Event& ev : day) {
            if (d == 0 && (ev.hour > today.tm_hour || (ev.hour == today.tm_hour && ev.minute > today.tm_min)))
                continue; // nothing logged later than now
            DeviceLogEntry e;
            e.year = date.tm_year + 1900;
            e.month = date.tm_mon + 1;
            e.day = date.tm_mday;
            e.hour = ev.hour;
            e.minute = ev.minute;
            e.second = 7;
            e.main_type = ev.main_type;
            e.operation = ev.operation;
            e.level = ev.level;
            e.http_sub_type = ev.sub_type;
            e.channel = (ev.minute / 5) % 4;
            e.user = ev.main_type == 3 && ev.operation == 3 ? "operator1" : "admin";
            e.ip = ev.main_type == 3 || ev.main_type == 1 ? "192.168.1.77" : "127.0.0.1";
            const int at[6] = {e.year, e.month, e.day, ev.hour, ev.minute, 0};
            if (ev.main_type == 0) {
                std::copy(at, at + 6, e.to);
                std::copy(at, at + 6, e.from);
                e.from[4] = ev.minute - 2; // the clock was two minutes behind
            }
            if (ev.main_type == 4) {
                std::copy(at, at + 6, e.from);
                std::copy(at, at + 6, e.to);
                e.to[3] = ev.hour + 1;
            }
            if (ev.main_type == 3)
                e.target_user = ev.operation == 3 ? "operator1" : "operator2";
            e.network_record = ev.main_type == 6;
            e.disk = 1;
            e.disk_serial = "WD-WX41A2025";
            log.push_back(e);
        }
    }
    return log;
}

bool handle_device_log(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if (m.type == kJson) {
        Json::Value req;
        if (!parse_json(m.payload, req) || !req.isObject() || req["msgType"].asString() != "LOG_getlogInfo")
            return false;
        return answer_json_search(f, io, m, req);
    }
    if (m.type != kLog)
        return false;
    LogQuery q;
    q.connection = io.connection;
    q.main = io.main;
    if (m.payload.size() >= 8)
        q.session_word = get_u32(m.payload.data());
    q.word_known = m.payload.size() >= 8 && io.known_word(q.session_word);
    if (m.payload.size() >= 32)
        q.condition.assign(m.payload.begin() + 8, m.payload.begin() + 32);
    const uint16_t refused = q.word_known && m.payload.size() == 32 ? 0 : 1;
    Bytes body;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        f.log_queries.push_back(q);
        if (f.log_records) {
            body = *f.log_records;
        } else if (!refused) {
            const uint8_t* c = q.condition.data();
            DeviceLogSearch search;
            search.form = DeviceLogSearch::Form::Query;
            search.connection = io.connection;
            search.start = time_text(get_u16(c + 6), c[5], c[4], c[3], c[2], c[1]);
            search.end = time_text(get_u16(c + 14), c[13], c[12], c[11], c[10], c[9]);
            search.main_type = int(int32_t(get_u32(c + 16)));
            search.sub_type = int(int16_t(get_u16(c + 20)));
            const long long from = key_of(get_u16(c + 6), c[5], c[4], c[3], c[2], c[1]);
            const long long to = key_of(get_u16(c + 14), c[13], c[12], c[11], c[10], c[9]);
            // Written in place, entries uncopied: a device answers a search
            // of tens of thousands of entries well within the client's wait.
            size_t n = 0;
            for (const DeviceLogEntry& e : f.device_log)
                n += selected(e, from, to, search.main_type) ? 1 : 0;
            body.assign(8 + n * kEntry, 0);
            put_u32(body.data(), uint32_t(n));
            put_u32(body.data() + 4, uint32_t(kEntry));
            uint8_t* at = body.data() + 8;
            for (const DeviceLogEntry& e : f.device_log)
                if (selected(e, from, to, search.main_type)) {
                    put_entry(at, e);
                    at += kEntry;
                }
            search.sent = int(n);
            f.log_searches.push_back(search);
        }
    }
    uint16_t ack = refused;
    if (ack)
        body.clear();
    if (f.scripted(io, m.type, ack, body))
        io.reply(ack, body);
    return true;
}

std::optional<HttpFeatureAnswer> http_device_log(Features::Impl& f, const std::string& path, const std::string& body)
{
    if (path != "/API/Maintenance/Log/Search")
        return std::nullopt;
    Json::Value req;
    Bytes raw(body.begin(), body.end());
    if (!parse_json(raw, req) || !req.isObject() || !req["data"].isObject())
        return HttpFeatureAnswer{400, "{\"version\":\"1.0\",\"result\":\"failed\",\"error_code\":\"param_error\"}"};
    const Json::Value& d = req["data"];
    // Dates as "MM/DD/YYYY", times as "hh:mm:ss".
    auto when = [](const Json::Value& date, const Json::Value& time, long long& key, std::string& text) {
        int mo = 0, da = 0, y = 0, h = 0, mi = 0, s = 0;
        if (!date.isString() || !time.isString() || std::sscanf(date.asCString(), "%d/%d/%d", &mo, &da, &y) != 3 ||
            std::sscanf(time.asCString(), "%d:%d:%d", &h, &mi, &s) != 3)
            return false;
        key = key_of(y, mo, da, h, mi, s);
        text = time_text(y, mo, da, h, mi, s);
        return true;
    };
    DeviceLogSearch search;
    search.form = DeviceLogSearch::Form::Http;
    search.main_type = -1;
    search.main_type_name = d["main_type"].isString() ? d["main_type"].asString() : std::string();
    long long from = 0, to = 0;
    const int code = http_code(search.main_type_name);
    if (!when(d["start_date"], d["start_time"], from, search.start) || !when(d["end_date"], d["end_time"], to, search.end) ||
        code == -2) {
        std::lock_guard<std::mutex> lk(f.mu);
        f.log_searches.push_back(search);
        return HttpFeatureAnswer{400, "{\"version\":\"1.0\",\"result\":\"failed\",\"error_code\":\"param_error\"}"};
    }
    std::vector<DeviceLogEntry> found;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        found = select(f.device_log, from, to, code);
        search.sent = int(found.size());
        f.log_searches.push_back(search);
    }
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["result"] = "success";
    Json::Value& list = root["data"]["log"];
    list = Json::Value(Json::arrayValue);
    for (const DeviceLogEntry& e : found) {
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", e.month, e.day, e.year);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", e.hour, e.minute, e.second);
        Json::Value v(Json::objectValue);
        v["start_date"] = date;
        v["start_time"] = time;
        v["main_type"] = http_name(e.main_type);
        v["sub_type"] = e.http_sub_type.empty() ? "Operation " + std::to_string(e.operation) : e.http_sub_type;
        v["channel"] = e.main_type == 2 ? "CH" + std::to_string(e.channel + 1) : std::string();
        v["user"] = e.user;
        list.append(v);
    }
    return HttpFeatureAnswer{200, json_text(root)};
}

} // namespace zt_devsim
