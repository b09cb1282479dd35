#include "recconfig.h"

using namespace parampage;

namespace {

constexpr int kType = 519, kSize = 116, kHeadSize = 8;

const Field kChannel[] = {
    {"ChnCloseOrOpen", 8, Kind::U8},
    {"RecordStreamMode", 9, Kind::U8},
    {"PreRecSwitch", 10, Kind::U8},
    {"RecordAudioEnable", 11, Kind::U8},
    {"FrameRateMin", 12, Kind::U8, Save::ReadOnly, 8, 12, true},
    {"FrameRateMax", 13, Kind::U8, Save::ReadOnly, 8, 12, true},
    {"ResolutionWidth", 16, Kind::U16, Save::ReadOnly, 8, 12, true},
    {"ResolutionHight", 18, Kind::U16, Save::ReadOnly, 8, 12, true},
    {"BitrateRange", 20, Kind::U32, Save::ReadOnly, 8, 12, true},
    {"Num", 108, Kind::U8, Save::ReadOnly},
    {"ResolutionIndex", 109, Kind::U8},
    {"OffLineRecSwitch", 111, Kind::U8},
    {"Audio", 112, Kind::U8, Save::WhenPresent},
    {"EncTypeList", 113, Kind::U8, Save::ReadOnly},
    {"EncTypeVal", 114, Kind::U8, Save::WhenPresent},
    {"pageBit", 115, Kind::U8, Save::ReadOnly},
};

// The device-wide values, the same in every object.
const Field kHead[] = {
    {"RecordMode", 4, Kind::U8},
    {"PackTime", 5, Kind::U8},
    {"PreRecordTime", 6, Kind::U8},
    {"RedundanceRec", 7, Kind::U8},
};

} // namespace

RecConfig::RecConfig() : CRecordPage(kType, kSize, table(kChannel)) {}

void RecConfig::forgetDevice(const void* key)
{
    CRecordPage::forgetDevice(key);
    m_head.erase(key);
}

std::string RecConfig::QueryAll(bool defaults)
{
    Record& head = m_head[m_dev.key];
    head.assign(kHeadSize, 0);
    Records& cache = records();
    cache.clear();
    uint8_t mask[32];
    allChannels(mask);
    const int r = queryStructList(m_dev.handle, kType, head, kSize, mask, defaults, cache);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    return answerAll();
}

void RecConfig::extraToJson(const Record&, Json::Value& obj)
{
    toJson(table(kHead), m_head[m_dev.key], obj);
}

int RecConfig::SaveAll(std::string data)
{
    Records next;
    // More elements than cached records (or none cached) fail unsent.
    if (!applyArray(data, next) || next.empty())
        return 0;
    Json::Value v;
    parse(data, v);
    uint64_t cur = 0;
    if (!v.empty() && !toUInt(member(v[0], "curCh"), cur))
        return 0;
    Record head = m_head[m_dev.key];
    head.resize(kHeadSize, 0);
    // An element "curCh" names that does not exist reads as an empty one: zeros.
    const Json::Value& from = elementAt(v, Json::ArrayIndex(cur > 0xFFFFFFFFu ? 0xFFFFFFFFu : cur));
    if (!fromJson(table(kHead), from.isObject() ? from : Json::Value(Json::objectValue), head))
        return 0;
    records() = next;
    m_head[m_dev.key] = head;
    return setStructList(m_dev.handle, kType, m_head[m_dev.key], records());
}
