// The AI statistics pages of a recorder's HTTP API: cross counting
// ("/API/AI/CCStatistics/Get" tells which channels count crossings, "/Set"
// answers a count per period of the report asked).
#pragma once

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

} // namespace zt_devsim
