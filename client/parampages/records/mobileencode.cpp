#include "mobileencode.h"

using namespace parampage;

namespace {

constexpr int kAreaType = 704, kAreaSize = 160;

const Field kArea[] = {
    {"res_w", 8, Kind::I16, Save::ReadOnly},
    {"res_h", 10, Kind::I16, Save::ReadOnly},
    {"rect.x", 12, Kind::I16},
    {"rect.y", 14, Kind::I16},
    {"rect.w", 16, Kind::I16},
    {"rect.h", 18, Kind::I16},
    {"areaSwitch", 152, Kind::U8},
};

std::vector<const char*> reported()
{
    return {"BitRateMode", "CustomBitrate", "Bitrate", "VideoQuality", "Fps", "AudioSwitch", "ResolutionsetIndex",
            "Num", "HaveAudio", "BitrateType", "IFrameInterval", "VideoEncType", "ProfileLevel", "UsedEncType",
            "UseJPEG", "HideEncType", "FrameRateMin", "FrameRateMax", "ResolutionWidth", "ResolutionHight",
            "BitrateRange", "VideoSwitch", "AudioEncType"};
}

std::vector<const char*> written()
{
    return {"BitRateMode", "CustomBitrate", "Bitrate", "VideoQuality", "Fps", "AudioSwitch", "ResolutionsetIndex",
            "VideoSwitch", "BitrateType", "VideoEncType", "IFrameInterval", "AudioEncType", "ProfileLevel",
            "UsedEncType"};
}

} // namespace

MobileEncode::MobileEncode() : StreamEncodePage(572, streamFields(0, reported(), written()))
{
    m_tvSystem = true;
    m_areaFields = streamFields(20, reported(), written());
    m_areaFields.insert(m_areaFields.end(), std::begin(kArea), std::end(kArea));
}

void MobileEncode::forgetDevice(const void* key)
{
    StreamEncodePage::forgetDevice(key);
    m_areas.erase(key);
    m_areaMode.erase(key);
}

void MobileEncode::StructToJson_Area(int i)
{
    m_json = Json::Value(Json::objectValue);
    m_json["ch"] = i;
    toJson(Table{m_areaFields.data(), m_areaFields.size()}, m_areas[m_dev.key][size_t(i)], m_json);
    m_json["TvSystem"] = m_dev.tvSystem;
}

std::string MobileEncode::QueryAll(bool defaults)
{
    const int mode = (m_dev.pageControl >> 4) & 1;
    m_areaMode[m_dev.key] = mode;
    if (!mode)
        return StreamEncodePage::QueryAll(defaults);
    // The area form has no factory defaults of its own: always the current values.
    Records& list = m_areas[m_dev.key];
    list.clear();
    uint8_t mask[32];
    allChannels(mask);
    const int r = queryList(m_dev.handle, kAreaType, kAreaSize, mask, false, list);
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    Json::Value a(Json::arrayValue);
    for (int i = 0; i < int(list.size()); ++i) {
        StructToJson_Area(i);
        a.append(m_json);
    }
    return write(a);
}

int MobileEncode::SaveAll(std::string data)
{
    auto mode = m_areaMode.find(m_dev.key);
    if (mode == m_areaMode.end() || mode->second == 0)
        return StreamEncodePage::SaveAll(data);
    auto list = m_areas.find(m_dev.key);
    if (data == "null" || list == m_areas.end())
        return 0;
    Json::Value v;
    if (!parse(data, v) || !v.isArray() || v.size() > list->second.size())
        return 0;
    Records next = list->second;
    const Table t{m_areaFields.data(), m_areaFields.size()};
    for (Json::ArrayIndex j = 0; j < v.size(); ++j)
        if (!fromJson(t, v[j], next[j]))
            return 0;
    list->second = next;
    return setList(m_dev.handle, kAreaType, list->second);
}
