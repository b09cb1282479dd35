// The AI statistics pages of a recorder's HTTP API: cross counting
// ("/API/AI/CCStatistics/Get" tells which channels count crossings, "/Set"
// answers a count per period of the report asked); face statistics
// ("/API/AI/FaceStatistics/Search" counts the recognised faces of a time
// span, channels and groups, "/Get" hands them out as records with their
// time and group).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt_devsim {

// The one channel key the recorder lists without cross counting.
inline const char* kCcStatisticsUnsupportedKey = "CH2";

// The counts the recorder reports for a channel key and query: 24 hours, 7
// days, the days of the month or 12 months of the period around
// search_date ("yyyy-MM-dd"); empty for a report type or date it does not know.
std::vector<int> cc_statistics_report(const std::string& key, const std::string& cross_type,
                                      const std::string& report_type, const std::string& detection_type,
                                      const std::string& search_date);

// One recognised face of the face statistics.
struct FaceStatisticsRecord {
    int64_t time = 0; // seconds since 1970 of the device's wall clock
    int channel = 0;
    int64_t group = 0;
};

// A group the recorder's records name but its group list lacks.
constexpr int64_t kFaceStatisticsUnlistedGroup = 77;

// The recorder counts faces from 2000-01-01 00:00:00 on.
constexpr int64_t kFaceStatisticsFirstSecond = 946684800;

// The recognised faces the recorder holds from start to end (seconds,
// inclusive) on the channels (0-based; all when empty) in the groups (all
// when empty): every hour of every channel has a few, of its own groups
// (the five standard ones and the unlisted one), in time order.
std::vector<FaceStatisticsRecord> face_statistics_records(int64_t start, int64_t end, const std::vector<int>& channels,
                                                          const std::vector<int64_t>& groups);

// "yyyy-MM-dd hh:mm:ss" as seconds of the device's wall clock; -1 when not.
int64_t face_statistics_time(const std::string& text);

} // namespace zt_devsim
