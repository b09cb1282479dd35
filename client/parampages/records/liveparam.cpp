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
    return querySingle(m_single, channel);
}

int LiveParam::SaveOne(int channel, std::string data)
{
    return saveSingle(m_single, channel, data);
}
