#include "zt_devsim/face_statistics.h"

#include "face_api_impl.h"
#include "zt_devsim/face_snapped.h"
#include "json_text.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace zt_devsim {

namespace {

int days_in_month(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

std::vector<int> cc_statistics_report(const std::string& key, const std::string& cross_type,
                                      const std::string& report_type, const std::string& detection_type,
                                      const std::string& search_date)
{
    int y = 0, m = 0, d = 0;
    if (std::sscanf(search_date.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1
        || d > days_in_month(y, m))
        return {};
    int n = 0;
    if (report_type == "Daily report")
        n = 24;
    else if (report_type == "Weekly report")
        n = 7;
    else if (report_type == "Monthly report")
        n = days_in_month(y, m);
    else if (report_type == "Annual report")
        n = 12;
    else
        return {};
    unsigned seed = 0;
    for (char c : key + cross_type + detection_type)
        seed = seed * 31 + static_cast<unsigned char>(c);
    seed += static_cast<unsigned>(y * 400 + m * 32 + d);
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<int>((seed / 7 + static_cast<unsigned>(i) * 13) % 97));
    return out;
}

std::string answer_cc_statistics(const std::string& path, const Json::Value& request, bool failed)
{
    Json::Value out(Json::objectValue);
    out["version"] = "1.0";
    if (failed) {
        out["result"] = "failed";
        out["reason"] = "Search failed!";
        return json_text(out);
    }
    out["result"] = "success";
    Json::Value info(Json::objectValue);
    if (path == "/API/AI/CCStatistics/Get") {
        for (const char* prefix : {"CH", "IP_CH"})
            for (int i = 1; i <= 16; ++i) {
                const std::string key = prefix + std::to_string(i);
                info[key]["ai_cross_count"] = key != kCcStatisticsUnsupportedKey;
            }
    } else {
        const Json::Value& asked = request["data"]["channel_info"];
        if (asked.isObject())
            for (const std::string& key : asked.getMemberNames()) {
                const Json::Value& q = asked[key];
                Json::Value report(Json::arrayValue);
                for (int c : cc_statistics_report(key, q["cross_type"].asString(), q["report_type"].asString(),
                                                  q["detection_type"].asString(), q["search_date"].asString()))
                    report.append(c);
                info[key]["report"] = report;
            }
    }
    out["data"]["channel_info"] = info;
    return json_text(out);
}

std::vector<int> heat_map_space_values(const std::string& key, const std::string& date)
{
    unsigned seed = 0;
    for (char c : key + date)
        seed = seed * 31 + static_cast<unsigned char>(c);
    std::vector<int> out;
    for (int y = 0; y < kHeatMapGridHeight; ++y)
        for (int x = 0; x < kHeatMapGridWidth; ++x)
            out.push_back(static_cast<int>((seed % 17 + unsigned(x) * 19 + unsigned(y) * 29) % 300));
    return out;
}

std::vector<int> heat_map_time_counts(const std::string& key, const std::string& report_type,
                                      const std::string& detection_type, const std::string& date)
{
    return cc_statistics_report(key, "Heat", report_type, detection_type, date);
}

std::string answer_heat_map_statistics(const std::string& path, const Json::Value& request, FaceFault fault)
{
    Json::Value out(Json::objectValue);
    out["version"] = "1.0";
    if (fault == FaceFault::ResultError) {
        out["result"] = "failed";
        out["reason"] = "Search failed!";
        return json_text(out);
    }
    out["result"] = "success";
    Json::Value info(Json::objectValue);
    if (path == "/API/AI/HeatMapStatistics/Get") {
        for (const char* prefix : {"CH", "IP_CH"})
            for (int i = 1; i <= 16; ++i) {
                const std::string key = prefix + std::to_string(i);
                info[key]["enable"] = true;
                // 0 is the time map: a channel offers both when the member is there.
                if (key != kHeatMapUnsupportedKey)
                    info[key]["heat_map_type"] = 0;
            }
    } else {
        const Json::Value& asked = request["data"]["channel_info"];
        if (asked.isObject())
            for (const std::string& key : asked.getMemberNames()) {
                const Json::Value& q = asked[key];
                Json::Value& e = info[key];
                const std::string date = q["date"].asString();
                if (q["heat_map_type"].asInt() == 1) {
                    e["heat_map_type"] = 1;
                    e["background"] = fault == FaceFault::BadPicture
                                          ? std::string("bm90IGEgcGljdHVyZQ==")
                                          : colour_jpeg_base64(kHeatMapSceneColour, 320, 180, std::string());
                    e["heat_map_width"] = kHeatMapGridWidth;
                    e["heat_map_height"] = kHeatMapGridHeight;
                    Json::Value grid(Json::arrayValue);
                    std::vector<int> values = heat_map_space_values(key, date);
                    if (fault == FaceFault::BadGrid)
                        values.resize(values.size() - 3);
                    for (int v : values)
                        grid.append(v);
                    e["space_heat_map"] = grid;
                } else {
                    e["heat_map_type"] = 0;
                    Json::Value counts(Json::arrayValue);
                    std::vector<int> c = heat_map_time_counts(key, q["report_type"].asString(),
                                                              q["detection_type"].asString(), date);
                    if (fault == FaceFault::ShortReport)
                        c.resize(c.size() / 2);
                    for (int v : c)
                        counts.append(v);
                    e["time_heat_map"] = counts;
                }
            }
    }
    out["data"]["channel_info"] = info;
    return json_text(out);
}

int object_statistics_count(int64_t start, int64_t end, const std::vector<int>& channels,
                            const std::vector<int>& types)
{
    int n = 0;
    start = std::max(start, kFaceStatisticsFirstSecond);
    for (int64_t hour = start / 3600; hour * 3600 < end; ++hour)
        for (int c : channels)
            for (int t : types)
                if (t >= 1 && t <= 6 && c >= 0 && c < 64)
                    n += int((hour * hour + c * 7 + t * 5) % 5);
    return n;
}

std::string answer_object_statistics(const Json::Value& request, FaceFault fault)
{
    Json::Value out(Json::objectValue);
    out["version"] = "1.0";
    out["result"] = "success";
    Json::Value& data = out["data"];
    if (fault == FaceFault::ResultError) {
        data["Result"] = 1;
        return json_text(out);
    }
    const Json::Value& q = request["data"];
    std::vector<int> chn, types;
    for (const Json::Value& v : q["Chn"])
        if (v.isInt())
            chn.push_back(v.asInt());
    for (const Json::Value& v : q["Type"])
        if (v.isInt())
            types.push_back(v.asInt());
    std::vector<int64_t> points;
    for (const Json::Value& v : q["TimePoints"])
        points.push_back(face_statistics_time(v.asString()));
    Json::Value counts(Json::arrayValue);
    for (size_t i = 0; i + 1 < points.size(); ++i)
        counts.append(object_statistics_count(points[i], points[i + 1], chn, types));
    if (fault == FaceFault::ShortReport)
        counts.resize(counts.size() / 2);
    data["Result"] = 0;
    data["ObjectCount"] = counts;
    return json_text(out);
}

int64_t face_statistics_time(const std::string& text)
{
    std::tm t{};
    char extra = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                    &t.tm_sec, &extra)
        != 6)
        return -1;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return int64_t(timegm(&t));
}

std::vector<FaceStatisticsRecord> face_statistics_records(int64_t start, int64_t end, const std::vector<int>& channels,
                                                          const std::vector<int64_t>& groups)
{
    static const int64_t kGroups[] = {1, 2, 3, 4, 5, kFaceStatisticsUnlistedGroup};
    std::vector<FaceStatisticsRecord> out;
    start = std::max(start, kFaceStatisticsFirstSecond);
    // A recorder has seen no face yet of the hours to come.
    end = std::min(end, device_wall_now(std::time(nullptr)));
    if (end < start)
        return out;
    std::vector<int> chn = channels;
    if (chn.empty())
        chn = {0, 1};
    for (int64_t hour = start / 3600; hour * 3600 <= end; ++hour)
        for (int c : chn) {
            if (c < 0 || c > 63)
                continue;
            const int64_t n = (hour * hour + c * 3) % 5;
            for (int64_t k = 0; k < n; ++k) {
                const int64_t at = hour * 3600 + (k * 997 + c * 131) % 3600;
                const int64_t group = kGroups[(hour + k * 5 + c) % 6];
                if (at < start || at > end)
                    continue;
                if (!groups.empty() && std::find(groups.begin(), groups.end(), group) == groups.end())
                    continue;
                out.push_back({at, c, group});
            }
        }
    std::stable_sort(out.begin(), out.end(),
                     [](const FaceStatisticsRecord& a, const FaceStatisticsRecord& b) { return a.time < b.time; });
    return out;
}

std::string answer_face_statistics(FaceApi::Impl& api, const std::string& path, const Json::Value& request,
                                   bool failed)
{
    Json::Value out(Json::objectValue);
    out["version"] = "1.0";
    out["result"] = "success";
    Json::Value& data = out["data"];
    const Json::Value& q = request["data"];
    if (failed) {
        data["Result"] = 1;
        return json_text(out);
    }
    std::lock_guard<std::mutex> lk(api.mu);
    if (path == "/API/AI/FaceStatistics/Search") {
        std::vector<int> chn;
        for (const Json::Value& v : q["Chn"])
            if (v.isInt())
                chn.push_back(v.asInt());
        std::vector<int64_t> groups;
        for (const Json::Value& v : q["Group"])
            if (v.isIntegral())
                groups.push_back(v.asInt64());
        const int64_t start = face_statistics_time(q["StartTime"].asString());
        const int64_t end = face_statistics_time(q["EndTime"].asString());
        // A search without channels finds nothing.
        api.face_statistics = chn.empty() ? std::vector<FaceStatisticsRecord>{}
                                          : face_statistics_records(start, end, chn, groups);
        data["Result"] = 0;
        data["Count"] = Json::UInt64(api.face_statistics.size());
        return json_text(out);
    }
    const int64_t first = q["StartIndex"].isIntegral() ? q["StartIndex"].asInt64() : 0;
    const int64_t count = q["Count"].isIntegral() ? q["Count"].asInt64() : 0;
    Json::Value list(Json::arrayValue);
    const int64_t total = int64_t(api.face_statistics.size());
    for (int64_t i = std::max<int64_t>(first, 0); i < total && i < first + count; ++i) {
        const FaceStatisticsRecord& r = api.face_statistics[size_t(i)];
        Json::Value item(Json::objectValue);
        // Some firmware sends the time as a numeric text.
        if (i % 2)
            item["Time"] = std::to_string(r.time);
        else
            item["Time"] = Json::Int64(r.time);
        item["Chn"] = r.channel;
        item["Group"] = Json::Int64(r.group);
        list.append(item);
    }
    data["Result"] = 0;
    data["Count"] = list.size();
    data["Statistics"] = list;
    return json_text(out);
}

} // namespace zt_devsim
