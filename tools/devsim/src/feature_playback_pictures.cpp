// Picture playback from the device's side: the device searches its stored
// pictures (those of its picture sockets) by channel and span, hands them out
// one by one over the HTTP API or a page at a time on a face-parameter
// socket, and marks the days of a month that hold any.
#include "features_io.h"
#include "base64_text.h"
#include "json_text.h"

#include "zt_devsim/media_sessions.h"

#include <json/json.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace zt_devsim {

namespace {

const char kPictureGet[] = "/API/Playback/Picture/Get";
const char kMonthGet[] = "/API/Playback/SearchMonth/Get";

struct Picture {
    int channel = 0;
    uint64_t us = 0;
    // Points into the map made by snapshot, so that map must outlive every Picture found in it.
    const Bytes* data = nullptr;
};

// Times are split in UTC, matching timegm in us_of, so results don't depend on the host's time
// zone.
std::tm tm_of(uint64_t us)
{
    const time_t t = time_t(us / 1000000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

// timegm carries excess fields over: 31 February 2024 becomes 2 March. Callers that need a real
// date have to check it themselves.
uint64_t us_of(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return uint64_t(timegm(&tm)) * 1000000ull;
}

bool parse(const std::string& text, Json::Value& out)
{
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    return r->parse(text.data(), text.data() + text.size(), &out, &errors) && out.isObject();
}

// With configured ids only an exact match counts, and its index is the channel. Without them "CH1"
// is channel 0, and "CH0" is refused with -1.
int channel_of(const DeviceConfig& cfg, const std::string& id)
{
    if (!cfg.http_channel_ids.empty()) {
        for (size_t i = 0; i < cfg.http_channel_ids.size(); ++i)
            if (cfg.http_channel_ids[i] == id)
                return int(i);
        return -1;
    }
    int n = 0;
    return sscanf(id.c_str(), "CH%d", &n) == 1 && n >= 1 ? n - 1 : -1;
}

// Turns a channel back into the id channel_of accepts; without configured ids channel 0 is "CH1".
std::string id_of(const DeviceConfig& cfg, int channel)
{
    if (channel >= 0 && size_t(channel) < cfg.http_channel_ids.size())
        return cfg.http_channel_ids[size_t(channel)];
    return "CH" + std::to_string(channel + 1);
}

// The pictures of the channels within [from, to], in time order (channel
// order within a second). The bytes stay owned by the store copy given.
std::vector<Picture> find(const std::map<int, std::vector<std::pair<uint64_t, Bytes>>>& store,
                          const std::vector<int>& channels, uint64_t from, uint64_t to)
{
    std::vector<Picture> out;
    for (int c : channels) {
        auto it = store.find(c);
        if (it == store.end())
            continue;
        for (const auto& p : it->second)
            if (p.first >= from && p.first <= to)
                out.push_back(Picture{c, p.first, &p.second});
    }
    // Stable, so pictures with equal times stay in the order in which the channels were asked for.
    // Pages are cut from this list by index, so its order matters.
    std::stable_sort(out.begin(), out.end(), [](const Picture& a, const Picture& b) { return a.us < b.us; });
    return out;
}

// Copies the pictures so that the answer can be built from data that stays put. Without a media
// store the map is empty, and searches then find nothing.
std::map<int, std::vector<std::pair<uint64_t, Bytes>>> snapshot(Features::Impl& f, const std::vector<int>& channels)
{
    std::map<int, std::vector<std::pair<uint64_t, Bytes>>> s;
    if (f.media)
        for (int c : channels)
            s[c] = f.media->pictures(c);
    return s;
}

// Failures travel in the body; the HTTP status stays 200.
HttpFeatureAnswer failed(const char* code)
{
    Json::Value e(Json::objectValue);
    e["version"] = "1.0";
    e["result"] = "failed";
    e["error_code"] = code;
    return HttpFeatureAnswer{200, json_text(e)};
}

void log(Features::Impl& f, const std::string& line)
{
    // Takes f.mu itself, so callers must not hold it already.
    std::lock_guard<std::mutex> lk(f.mu);
    f.picture_log.push_back(line);
}

std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& x : v)
        s += (s.empty() ? "" : ",") + x;
    return s;
}

// "<channel>-<seconds since the epoch>", the device's name of a picture.
std::string picture_id(const Picture& p)
{
    // The fraction of a second is dropped: channel 2 at 1700000000250000 us is named
    // "2-1700000000".
    return std::to_string(p.channel) + "-" + std::to_string(p.us / 1000000);
}

std::optional<HttpFeatureAnswer> one_picture(Features::Impl& f, const std::string& id)
{
    log(f, "picture " + id);
    int channel = -1;
    unsigned long long seconds = 0;
    if (sscanf(id.c_str(), "%d-%llu", &channel, &seconds) != 2 || channel < 0)
        return failed("illegal_param");
    const auto store = snapshot(f, {channel});
    // The id holds whole seconds only, so the entire second is searched and its earliest picture
    // is answered.
    const auto found = find(store, {channel}, seconds * 1000000ull, seconds * 1000000ull + 999999);
    if (found.empty())
        return failed("no_data");
    std::string time_text;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        time_text = f.picture_time_text;
    }
    // A text set for the test replaces the time as it stands; otherwise the picture's own time is
    // written in UTC.
    if (time_text.empty()) {
        const std::tm tm = tm_of(found.front().us);
        char b[80]; // room for any int the compiler cannot rule out
        snprintf(b, sizeof b, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                 tm.tm_hour, tm.tm_min, tm.tm_sec);
        time_text = b;
    }
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["result"] = "success";
    Json::Value& pic = root["data"]["picture"];
    pic["image"] = base64_text(*found.front().data);
    pic["channel"] = id_of(f.cfg, channel);
    pic["time"] = time_text;
    return HttpFeatureAnswer{200, json_text(root)};
}

} // namespace

// No value means that the request isn't one for pictures and is left to others; a bad picture
// request gets a failed answer instead.
std::optional<HttpFeatureAnswer> http_playback_pictures(Features::Impl& f, const std::string& path,
                                                        const std::string& body)
{
    const bool month = path == kMonthGet;
    if (!month && path != kPictureGet)
        return std::nullopt;
    Json::Value req;
    // The object check comes first because the lookups below index data by name.
    const bool ok = parse(body, req) && req["data"].isObject();
    if (month && (!ok || req["data"]["search_type"].asString() != "Picture"))
        return std::nullopt; // a record month search
    if (!ok)
        return failed("illegal_param");
    const Json::Value& d = req["data"];
    // Asked before the channel list is checked, since a request for one picture needs only its id.
    if (!month && d["pic_info"].isString())
        return one_picture(f, d["pic_info"].asString());
    if (!d["channel"].isArray())
        return failed("illegal_param");
    std::vector<int> channels;
    std::vector<std::string> ids;
    for (const Json::Value& id : d["channel"]) {
        const int c = id.isString() ? channel_of(f.cfg, id.asString()) : -1;
        // One unknown channel fails the whole request; none is skipped.
        if (c < 0)
            return failed("illegal_param");
        channels.push_back(c);
        ids.push_back(id.asString());
    }
    int mo = 0, da = 0, ye = 0;
    // The date is month/day/year, as in 05/17/2024. The month is checked because the month search
    // computes with it.
    if (!d["start_date"].isString() || sscanf(d["start_date"].asCString(), "%d/%d/%d", &mo, &da, &ye) != 3 ||
        mo < 1 || mo > 12)
        return failed("illegal_param");
    const auto store = snapshot(f, channels);
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["result"] = "success";
    if (month) {
        char b[16];
        snprintf(b, sizeof b, "%02d/%04d", mo, ye);
        log(f, std::string("month ") + b + " ch=" + joined(ids));
        Json::Value has(Json::arrayValue);
        const uint64_t first = us_of(ye, mo, 1, 0, 0, 0);
        const uint64_t next = mo == 12 ? us_of(ye + 1, 1, 1, 0, 0, 0) : us_of(ye, mo + 1, 1, 0, 0, 0);
        // find includes its upper end, so the first microsecond of the next month is taken off.
        const auto found = find(store, channels, first, next - 1);
        // UTC days all have 86400 seconds, so the loop gives one flag per day, the 1st at index 0:
        // February 2024 yields 29.
        for (uint64_t day = first; day < next; day += 86400ull * 1000000ull) {
            bool any = false;
            for (const Picture& p : found)
                any = any || (p.us >= day && p.us < day + 86400ull * 1000000ull);
            has.append(any ? 1 : 0);
        }
        root["data"]["is_has_rec"] = has;
        return HttpFeatureAnswer{200, json_text(root)};
    }
    int h0 = 0, m0 = 0, s0 = 0, h1 = 23, m1 = 59, s1 = 59;
    if (!d["start_time"].isString() || !d["end_time"].isString() ||
        sscanf(d["start_time"].asCString(), "%d:%d:%d", &h0, &m0, &s0) != 3 ||
        sscanf(d["end_time"].asCString(), "%d:%d:%d", &h1, &m1, &s1) != 3)
        return failed("illegal_param");
    // The end second counts whole: a search from 10:00:00 to 10:00:00 finds a picture taken at
    // 10:00:00.4.
    const auto found = find(store, channels, us_of(ye, mo, da, h0, m0, s0), us_of(ye, mo, da, h1, m1, s1) + 999999);
    log(f, "search " + d["start_date"].asString() + " " + d["start_time"].asString() + "-" + d["end_time"].asString() +
               " ch=" + joined(ids) + " type=" + std::to_string(d["record_type"].asInt64()) +
               " found=" + std::to_string(found.size()));
    root["data"]["all_pic_num"] = Json::UInt(found.size());
    Json::Value& all = root["data"]["all_pic_info"];
    // Set to an array first, so that a search without hits answers [] and not null.
    all = Json::Value(Json::arrayValue);
    for (const Picture& p : found) {
        Json::Value e(Json::objectValue);
        // Only names are listed; the client sends one back as pic_info to get the image from
        // one_picture.
        e["pic_info"] = picture_id(p);
        all.append(e);
    }
    return HttpFeatureAnswer{200, json_text(root)};
}

std::optional<std::string> face_picture_page(Features::Impl& f, const std::string& text)
{
    Json::Value req;
    // The client sends its text with the terminating zero.
    const std::string t = text.substr(0, text.find('\0'));
    if (!parse(t, req) || req["msgType"].asString() != "PIC_getPicture")
        return std::nullopt;
    const Json::Value& d = req["data"];
    Json::Value root(Json::objectValue);
    root["msgType"] = "PIC_getPicture";
    root["data"]["MsgId"] = d["MsgId"].isString() ? d["MsgId"].asString() : "PicPlayBack";
    int y0, mo0, d0, h0, mi0, s0, y1, mo1, d1, h1, mi1, s1;
    // Dates here are year-month-day, unlike the HTTP search. The numbers are used only after both
    // texts gave all six fields; otherwise the answer carries Result 1 without a count or
    // pictures.
    if (!d.isObject() || !d["Channel"].isArray() || !d["StartTime"].isString() || !d["EndTime"].isString() ||
        sscanf(d["StartTime"].asCString(), "%d-%d-%d %d:%d:%d", &y0, &mo0, &d0, &h0, &mi0, &s0) != 6 ||
        sscanf(d["EndTime"].asCString(), "%d-%d-%d %d:%d:%d", &y1, &mo1, &d1, &h1, &mi1, &s1) != 6) {
        root["data"]["Result"] = 1;
        return json_text(root);
    }
    std::vector<int> channels;
    std::string numbers;
    // Channels are plain zero-based numbers here, not ids, and entries that aren't integers are
    // skipped.
    for (const Json::Value& c : d["Channel"])
        if (c.isInt()) {
            channels.push_back(c.asInt());
            numbers += (numbers.empty() ? "" : ",") + std::to_string(c.asInt());
        }
    // A missing index reads as 0. With both missing the page is empty, but Count is still
    // answered.
    const int from = d["PicStartIndex"].asInt(), to = d["PicEndIndex"].asInt();
    const auto store = snapshot(f, channels);
    const auto found =
        find(store, channels, us_of(y0, mo0, d0, h0, mi0, s0), us_of(y1, mo1, d1, h1, mi1, s1) + 999999);
    log(f, "face " + d["StartTime"].asString() + " - " + d["EndTime"].asString() + " ch=" + numbers +
               " pictures=" + std::to_string(from) + "-" + std::to_string(to) + " found=" + std::to_string(found.size()));
    root["data"]["Result"] = 0;
    // Count is the total found, not the size of this page, so a client can tell how many pages to
    // ask for.
    root["data"]["Count"] = Json::UInt(found.size());
    Json::Value& list = root["data"]["Picture"];
    list = Json::Value(Json::arrayValue);
    // The end index is exclusive. With 25 found, 0 to 10 gives the first ten and 20 to 30 the last
    // five. A negative start is raised to 0 before the index is cast to size_t.
    for (int i = std::max(0, from); i < to && size_t(i) < found.size(); ++i) {
        const Picture& p = found[size_t(i)];
        const std::tm tm = tm_of(p.us);
        Json::Value e(Json::objectValue);
        e["Image"] = base64_text(*p.data);
        e["Channel"] = p.channel;
        Json::Value time(Json::arrayValue);
        // The year is counted from 2000: 17 May 2024, 08:30:00 becomes [24,5,17,8,30,0].
        for (int v : {tm.tm_year + 1900 - 2000, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec})
            time.append(v);
        e["Time"] = time;
        list.append(e);
    }
    return json_text(root);
}

} // namespace zt_devsim
