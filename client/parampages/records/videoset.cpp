#include "videoset.h"

using namespace parampage;

namespace {

constexpr int kType = 508, kSize = 96;

const Field kColour[] = {
    {"Chroma", 8, Kind::U8},
    {"Brightness", 9, Kind::U8},
    {"contrast", 10, Kind::U8},
    {"saturation", 11, Kind::U8},
    {"Sharpness", 13, Kind::U8},
    {"ColorMode", 14, Kind::Bits, Save::ReadOnly, 0, 0, false, 0, 0, 0, 2},
    {"DisplayRule", 14, Kind::Bits, Save::ReadOnly, 0, 0, false, 0, 0, 2, 4},
    {"ShowDefault", 14, Kind::Bits, Save::ReadOnly, 0, 0, false, 0, 0, 6, 1},
    {"Gamma", 16, Kind::U8},
    {"Chroma2", 17, Kind::U8},
    {"Brightness2", 18, Kind::U8},
    {"contrast2", 19, Kind::U8},
    {"saturation2", 20, Kind::U8},
    {"Sharpness2", 21, Kind::U8},
    {"SunRiseTime.Hour", 88, Kind::U8},
    {"SunRiseTime.Minute", 89, Kind::U8},
    {"SunRiseTime.Second", 90, Kind::U8, Save::ReadOnly},
    {"SunSetTime.Hour", 92, Kind::U8},
    {"SunSetTime.Minute", 93, Kind::U8},
    {"SunSetTime.Second", 94, Kind::U8, Save::ReadOnly},
};

const Field kOne[] = {
    {"Chroma", 8, Kind::U8},
    {"Brightness", 9, Kind::U8},
    {"contrast", 10, Kind::U8},
    {"saturation", 11, Kind::U8},
    {"Sharpness", 13, Kind::U8},
    {"ColorMode", 14, Kind::Bits, Save::ReadOnly, 0, 0, false, 0, 0, 0, 2},
    {"DisplayRule", 14, Kind::Bits, Save::ReadOnly, 0, 0, false, 0, 0, 2, 4},
    {"ShowDefault", 14, Kind::Bits, Save::ReadOnly, 0, 0, false, 0, 0, 6, 1},
    {"Gamma", 16, Kind::U8},
};

const Field kTimes[] = {
    {"SunRiseTime.Hour", 88, Kind::U8},
    {"SunRiseTime.Minute", 89, Kind::U8},
    {"SunSetTime.Hour", 92, Kind::U8},
    {"SunSetTime.Minute", 93, Kind::U8},
};

// SaveOne's key table: the member read and the byte it goes to.
struct KeyField {
    int key;
    const char* member;
    int offset;
};
const KeyField kKeys[] = {
    {1, "Brightness", 9}, {2, "contrast", 10},    {3, "saturation", 11},  {4, "Chroma", 8},
    {7, "Sharpness", 13}, {9, "Gamma", 16},       {10, "ColorBright2", 18}, {11, "contrast2", 19},
    {12, "saturation2", 20}, {13, "Chroma2", 17}, {14, "Sharpness2", 21},
};

} // namespace

VideoSet::VideoSet() : CRecordPage(kType, kSize, table(kColour)) {}

void VideoSet::forgetDevice(const void* key)
{
    CRecordPage::forgetDevice(key);
    m_single.erase(key);
}

void VideoSet::StructToJson(int i)
{
    // The whole-page objects carry no channel member.
    m_json = Json::Value(Json::objectValue);
    toJson(m_table, records()[size_t(i)], m_json);
}

std::string VideoSet::QueryOne(int channel)
{
    if (channel < 0 || channel > 255)
        return "err";
    const int r = readSingle(m_single, channel);
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    m_json = Json::Value(Json::objectValue);
    toJson(table(kOne), m_single[m_dev.key], m_json);
    m_json["sound"] = -1;
    return write(m_json);
}

int VideoSet::SaveOne(int channel, std::string data)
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
    wr(one, 0, 4, kSize);
    wr(one, 12, 1, 0);
    int64_t key = 0, value = 0;
    if (!toInt(member(v, "key"), key))
        return 0;
    if (key == 6) {
        wr(one, 12, 1, 1);
    } else if (key == 8) {
        if (!toInt(member(v, "LoadBalancing"), value))
            return 0;
        const uint32_t word = rd(one, 14, 2);
        wr(one, 14, 2, (word & ~0x300u) | ((uint32_t(value) & 3u) << 8));
    } else {
        for (const KeyField& k : kKeys)
            if (k.key == key) {
                if (!toInt(member(v, k.member), value))
                    return 0;
                wr(one, k.offset, 1, uint64_t(value));
            }
    }
    if (!fromJson(table(kTimes), v, one))
        return 0;
    wr(one, 4, 4, channelField(channel));
    it->second = one;
    Records list{one};
    return setList(m_dev.handle, kType, list);
}
