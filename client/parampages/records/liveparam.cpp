#include "liveparam.h"

using namespace parampage;

namespace {

constexpr int kType = 715, kSize = 64;

const Field kLive[] = {
    {"IntCrossSwitch", 8, Kind::U32},
    {"PreviewAudioEnable", 12, Kind::U8, Save::ReadOnly},
    {"FloodLightMode", 13, Kind::U8},
    {"FloodLightValue", 14, Kind::U8},
    {"AudioAlarmSwitch", 15, Kind::U8},
    {"FlashLight", 16, Kind::U8},
    {"LineOutVolume", 17, Kind::U8},
    {"FlashFrequency", 18, Kind::U8, Save::WhenPresent},
    {"OperBtn", 22, Kind::U8, Save::Hidden},
    {"SnapFlag", 23, Kind::U8, Save::Hidden},
    {"OnvifVersion", 24, Kind::Text, Save::ReadOnly, 16},
    {"PageBit", 40, Kind::U8, Save::WhenPresent},
    {"RedBlueLightSwitch", 41, Kind::U8, Save::WhenPresent},
};

} // namespace

LiveParam::LiveParam() : CRecordPage(kType, kSize, table(kLive)) {}

void LiveParam::forgetDevice(const void* key)
{
    CRecordPage::forgetDevice(key);
    m_single.erase(key);
}

std::string LiveParam::QueryAll(std::string)
{
    Records& cache = records();
    cache.clear();
    uint8_t mask[32];
    allChannels(mask);
    const int r = queryList(m_dev.handle, kType, kSize, mask, false, cache);
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    Json::Value a(Json::arrayValue);
    for (size_t i = 0; i < cache.size(); ++i) {
        Json::Value o(Json::objectValue);
        o["chn"] = Json::UInt(i);
        toJson(m_table, cache[i], o);
        a.append(o);
    }
    return write(a);
}

std::string LiveParam::QueryOne(int channel)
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

int LiveParam::SaveOne(int channel, std::string data)
{
    if (data == "null" || channel < 0 || channel > 255)
        return 0;
    Json::Value v;
    if (!parse(data, v) || !v.isObject())
        return 0;
    // Only a record this device answered is sent back.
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
