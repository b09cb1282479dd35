#include "streamencode.h"

#include <cstring>

namespace parampage {

namespace {

struct Member {
    const char* key;
    int offset;
    Kind kind;
    int count;
    int stride;
    bool item;
    int bit;
};

// The record's members at their offsets in the 132-byte record.
const Member kMembers[] = {
    {"BitRateMode", 8, Kind::U8, 0, 0, false, 0},
    {"Bitrate", 9, Kind::U8, 0, 0, false, 0},
    {"CustomBitrate", 10, Kind::U16, 0, 0, false, 0},
    {"BitrateType", 12, Kind::U8, 0, 0, false, 0},
    {"VideoQuality", 13, Kind::U8, 0, 0, false, 0},
    {"AudioSwitch", 14, Kind::U8, 0, 0, false, 0},
    {"Num", 15, Kind::U8, 0, 0, false, 0},
    {"IFrameInterval", 16, Kind::U8, 0, 0, false, 0},
    {"Fps", 17, Kind::U8, 0, 0, false, 0},
    {"ResolutionsetIndex", 18, Kind::U8, 0, 0, false, 0},
    {"HaveAudio", 19, Kind::U8, 0, 0, false, 0},
    {"FrameRateMin", 20, Kind::U8, 8, 12, true, 0},
    {"FrameRateMax", 21, Kind::U8, 8, 12, true, 0},
    {"ResolutionWidth", 24, Kind::U16, 8, 12, true, 0},
    {"ResolutionHight", 26, Kind::U16, 8, 12, true, 0},
    {"BitrateRange", 28, Kind::U32, 8, 12, true, 0},
    {"VideoSwitch", 116, Kind::U8, 0, 0, false, 0},
    {"AudioEncType", 117, Kind::U8, 0, 0, false, 0},
    {"VideoEncType", 118, Kind::U8, 0, 0, false, 0},
    {"ProfileLevel", 119, Kind::U8, 0, 0, false, 0},
    {"UsedEncType", 120, Kind::U8, 0, 0, false, 0},
    {"AMRSwitch", 121, Kind::U8, 0, 0, false, 0},
    {"SoleResolutionMode", 122, Kind::U8, 0, 0, false, 0},
    {"UseJPEG", 123, Kind::Bits, 0, 0, false, 0},
    {"HideEncType", 123, Kind::Bits, 0, 0, false, 1},
};

bool named(const std::vector<const char*>& list, const char* key)
{
    for (const char* k : list)
        if (std::strcmp(k, key) == 0)
            return true;
    return false;
}

} // namespace

std::vector<Field> streamFields(int shift, const std::vector<const char*>& reported,
                                const std::vector<const char*>& written)
{
    std::vector<Field> out;
    for (const Member& m : kMembers) {
        const bool r = named(reported, m.key);
        const bool w = named(written, m.key);
        if (!r && !w)
            continue;
        Field f{m.key, m.offset + shift, m.kind};
        f.save = w ? (r ? Save::Write : Save::Hidden) : Save::ReadOnly;
        f.count = m.count;
        f.stride = m.stride;
        f.item = m.item;
        f.bit = m.bit;
        out.push_back(f);
    }
    return out;
}

StreamEncodePage::StreamEncodePage(int type, std::vector<Field> fields)
    : CRecordPage(type, kStreamRecordSize, Table{nullptr, 0}), m_fields(std::move(fields))
{
    m_table = Table{m_fields.data(), m_fields.size()};
}

void StreamEncodePage::extraToJson(const Record& rec, Json::Value& obj)
{
    if (m_tvSystem)
        obj["TvSystem"] = m_dev.tvSystem;
    if (m_reserved)
        for (int k = 0; k < 7; ++k)
            obj["reserver" + std::to_string(k)] = Json::UInt(rd(rec, 125 + k, 1));
}

bool StreamEncodePage::extraFromJson(const Json::Value& obj, Record& rec)
{
    if (!m_reserved)
        return true;
    for (int k = 0; k < 7; ++k) {
        const std::string key = "reserver" + std::to_string(k);
        const Json::Value& v = member(obj, key.c_str());
        if (v.isNull())
            continue;
        int64_t i = 0;
        if (!toInt(v, i))
            return false;
        wr(rec, 125 + k, 1, uint64_t(i));
    }
    return true;
}

} // namespace parampage
