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
    if (channel < 0 || channel > 255)
        return "err";
    Record& one = m_single[m_dev.key];
    one.assign(kSize, 0);
    uint8_t mask[32];
    oneChannel(mask, channel);
    Records got;
    const int r = queryList(m_dev.handle, kType, kSize, mask, false, got);
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    if (!got.empty())
        one = got.back();
    m_json = Json::Value(Json::objectValue);
    m_json["chn"] = channel;
    toJson(m_table, one, m_json);
    return write(m_json);
}

int UserAF::SaveOne(int channel, std::string data)
{
    if (data == "null" || channel < 0 || channel > 255)
        return 0;
    Json::Value v;
    if (!parse(data, v) || !v.isObject())
        return 0;
    auto it = m_single.find(m_dev.key);
    if (it == m_single.end())
        return 0;
    Record one = it->second;
    if (!fromJson(m_table, v, one))
        return 0;
    wr(one, 0, 4, kSize);
    wr(one, 4, 4, channelField(channel));
    it->second = one;
    Records list{one};
    return setList(m_dev.handle, kType, list);
}
