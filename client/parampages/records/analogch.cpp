#include "analogch.h"

using namespace parampage;

namespace {

constexpr int kType = 597, kSize = 96;

const Field kAnalog[] = {
    {"ChnName", 8, Kind::Text, Save::ReadOnly, 20},
    {"Status", 28, Kind::U8},
    {"NewNameFlag", 31, Kind::U8, Save::ReadOnly},
    {"ExtendChnNameMask", 32, Kind::Text, Save::ReadOnly, 64},
};

} // namespace

AnalogCh::AnalogCh() : CRecordPage(kType, kSize, table(kAnalog)) {}

std::string AnalogCh::QueryAll(bool defaults)
{
    Records& cache = records();
    cache.clear();
    uint8_t mask[32];
    allChannels(mask);
    const int r = queryList(m_dev.handle, kType, kSize, mask, defaults, cache);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    Json::Value a(Json::arrayValue);
    for (int i = 0; i < int(cache.size()) && i < m_dev.analogChNum; ++i) {
        StructToJson(i);
        a.append(m_json);
    }
    return write(a);
}

int AnalogCh::SaveAll(std::string data)
{
    if (data == "null" || !hasRecords() || records().empty())
        return 0;
    Json::Value v;
    if (!parse(data, v) || !v.isArray())
        return 0;
    Records next = records();
    const Json::ArrayIndex n = Json::ArrayIndex(m_dev.analogChNum < 0 ? 0 : m_dev.analogChNum);
    for (Json::ArrayIndex j = 0; j < v.size() && j < n && j < next.size(); ++j) {
        int64_t on = 0;
        if (!v[j].isObject() || !toInt(member(v[j], "Status"), on))
            return 0;
        wr(next[j], 28, 1, uint64_t(on));
    }
    records() = next;
    return setList(m_dev.handle, kType, records());
}
