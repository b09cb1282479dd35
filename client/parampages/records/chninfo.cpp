#include "chninfo.h"

#include <cstdio>

using namespace parampage;

namespace {

constexpr int kType = 701, kSize = 160;

const Field kInfo[] = {
    {"ChnStatus", 8, Kind::U8, Save::ReadOnly},
    {"MotionDetection", 9, Kind::Bits, Save::ReadOnly, 0, 0, false, 0, 0, 0, 1},
    {"PrivacyZone", 9, Kind::Bits, Save::ReadOnly, 0, 0, false, 0, 0, 1, 1},
    {"ChnAlias", 12, Kind::Text, Save::ReadOnly, 36},
    {"NewChnAliasFlag", 95, Kind::U8, Save::ReadOnly},
    {"ExtendChnAliasMask", 96, Kind::Text, Save::ReadOnly, 64},
};

} // namespace

ChnInfo::ChnInfo() : CRecordPage(kType, kSize, table(kInfo)) {}

std::string ChnInfo::QueryAll(bool) { return CRecordPage::QueryAll(false); }

void ChnInfo::StructToJson(int i)
{
    const Record& rec = records()[size_t(i)];
    m_json = Json::Value(Json::objectValue);
    m_json["ch"] = i;
    if (rd(rec, 4, 4) == 0)
        return; // a record of no channel
    m_json["ChnNo"] = i;
    toJson(m_table, rec, m_json);
    const char* const names[] = {"Mainstream", "Substream", "Mobilestream"};
    const uint32_t present = rd(rec, 10, 1);
    for (int s = 0; s < 3; ++s) {
        if (!(present & (1u << s))) {
            m_json[names[s]] = 0;
            continue;
        }
        char text[256] = {};
        std::snprintf(text, sizeof text, "%d x %d,%dFps,%dKbps", int(rd(rec, 48 + 2 * s, 2)), int(rd(rec, 56 + 2 * s, 2)),
                      int(rd(rec, 80 + s, 1)), int32_t(rd(rec, 64 + 4 * s, 4)));
        m_json[names[s]] = text;
    }
}
