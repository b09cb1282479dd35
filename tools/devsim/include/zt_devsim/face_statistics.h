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

// The one channel key the recorder lists without heat maps.
inline const char* kHeatMapUnsupportedKey = "CH2";
// The space heat map grid of every channel: 16 by 9 cells.
constexpr int kHeatMapGridWidth = 16, kHeatMapGridHeight = 9;
// The scene picture behind a channel's space heat map (RGB).
constexpr uint32_t kHeatMapSceneColour = 0x3060a0;

// The heat values of a channel key's space heat map of a date, row by row;
// some lie above 255 (devices send them as they are).
std::vector<int> heat_map_space_values(const std::string& key, const std::string& date);
// The counts of a channel key's time heat map (as cc_statistics_report).
std::vector<int> heat_map_time_counts(const std::string& key, const std::string& report_type,
                                      const std::string& detection_type, const std::string& date);

// The humans and vehicles the recorder counted from start (inclusive) to
// end (exclusive), seconds of its wall clock, on the channels and of the
// object types (1 to 6; others count nothing): a few per hour, channel and type.
int object_statistics_count(int64_t start, int64_t end, const std::vector<int>& channels,
                            const std::vector<int>& types);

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
// (the five standard ones and the unlisted one), in time order, up to the
// present (its wall clock now): none of the hours still to come.
std::vector<FaceStatisticsRecord> face_statistics_records(int64_t start, int64_t end, const std::vector<int>& channels,
                                                          const std::vector<int64_t>& groups);

// "yyyy-MM-dd hh:mm:ss" as seconds of the device's wall clock; -1 when not.
int64_t face_statistics_time(const std::string& text);

} // namespace zt_devsim
