#include "voicectrl.h"

using namespace parampage;

namespace {

constexpr int kType = 581, kSize = 24;

const Field kVoice[] = {
    {"VoiceCtrl", 4, Kind::U8},
    {"MicInVolume", 5, Kind::U8},
    {"LineOutVolume", 6, Kind::U8},
    {"AdecEncoding", 7, Kind::U8},
    {"AudioSampleRate", 10, Kind::U8},
    {"AudioSampleEnable", 11, Kind::U8, Save::ReadOnly},
    {"AdecEncodingSupport", 12, Kind::U8, Save::ReadOnly},
};

} // namespace

VoiceCtrl::VoiceCtrl() : CRecordPage(kType, kSize, table(kVoice)) {}

std::string VoiceCtrl::QueryAll(bool)
{
    Record rec(kSize, 0);
    wr(rec, 0, 4, kSize);
    const int r = queryStruct(m_dev.handle, kType, rec);
    if (r == 0)
        return "err";
    if (r == 2)
        return "no_right";
    records().assign(1, rec);
    Json::Value o(Json::objectValue);
    toJson(m_table, rec, o);
    return write(o);
}

int VoiceCtrl::SaveAll(std::string data)
{
    Json::Value v;
    Record rec;
    if (!takeStruct(data, v, rec))
        return 0;
    return storeStruct(rec);
}
