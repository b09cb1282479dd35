#include "recinfo.h"

#include <cstdio>

using namespace parampage;

namespace {

constexpr int kType = 702, kSize = 32;

const Field kInfo[] = {
    {"RecStatus", 8, Kind::U8, Save::ReadOnly},
    {"RecType", 9, Kind::U8, Save::ReadOnly},
    {"Fps", 10, Kind::U8, Save::ReadOnly},
    {"Bitrate", 12, Kind::U32, Save::ReadOnly},
    {"RecStreamMode", 20, Kind::U8, Save::ReadOnly},
    {"RecordSwitch", 21, Kind::U8, Save::ReadOnly},
};

} // namespace

RecInfo::RecInfo() : CRecordPage(kType, kSize, table(kInfo)) {}

// The defaults flag reads the current status.
std::string RecInfo::QueryAll(bool) { return CRecordPage::QueryAll(false); }

void RecInfo::StructToJson(int i)
{
    const Record& rec = records()[size_t(i)];
    m_json = Json::Value(Json::objectValue);
    m_json["ch"] = i;
    if (rd(rec, 4, 4) == 0)
        return; // a channel without status
    m_json["ChnNo"] = i;
    toJson(m_table, rec, m_json);
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", int(rd(rec, 16, 2)), int(rd(rec, 18, 2)));
    m_json["Resolution"] = text;
}
