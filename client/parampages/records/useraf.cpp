#include "useraf.h"

using namespace parampage;

namespace {

constexpr int kType = 714, kSize = 32;

const Field kFocus[] = {
    {"AFMode", 8, Kind::U8},
    {"PowerMode", 9, Kind::U8},
    {"TDNAFSwitch", 10, Kind::U8},
};

} // namespace

UserAF::UserAF() : CRecordPage(kType, kSize, table(kFocus)) {}

void UserAF::forgetDevice(const void* key)
{
    CRecordPage::forgetDevice(key);
    m_single.erase(key);
}

// No factory defaults: always the current values.
std::string UserAF::QueryAll(bool) { return CRecordPage::QueryAll(false); }

void UserAF::StructToJson(int i)
{
    m_json = Json::Value(Json::objectValue);
    toJson(m_table, records()[size_t(i)], m_json);
}

std::string UserAF::QueryOne(int channel)
{
    return querySingle(m_single, channel);
}

int UserAF::SaveOne(int channel, std::string data)
{
    return saveSingle(m_single, channel, data);
}
