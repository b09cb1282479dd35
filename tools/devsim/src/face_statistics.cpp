#include "zt_devsim/face_statistics.h"

#include "face_api_impl.h"
#include "json_text.h"

#include <cstdio>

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

} // namespace zt_devsim
