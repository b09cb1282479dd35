#include "alarmnewio.h"

using namespace parampage;

namespace {

// The members of input e; its linkage block begins 152 e bytes into the record.
std::vector<Field> input_fields(int e)
{
    const int at = 152 * e;
    std::vector<Field> f = {
        {"IoAlarmSet", at + 8, Kind::U8},
        {"AlarmOutTime", at + 9, Kind::U8},
        {"BuzzerMooTime", at + 10, Kind::U8},
        {"RecordDelayTime", at + 11, Kind::U8},
        {"Record", at + 12, Kind::U8},
        {"LinkFlag", at + 13, Kind::U8},
        {"RecordChannel", at + 16, Kind::U8, Save::Write, 32},
        {"AlarmOutManager", at + 48, Kind::U8, Save::Write, 32, 0, false, 3, 32},
        {"AlarmOut", at + 144, Kind::U8},
        {"AlarmLinkPtzEnable", 464 + 32 * e, Kind::U8, Save::Write, 32},
        {"LinkagePtzPresetIndex", 560 + 256 * e, Kind::U8, Save::Write, 256},
        {"LinkagePtzPatrolIndex", 1328 + 256 * e, Kind::U8, Save::Write, 256},
        {"LinkagePtzPatternIndex", 2096 + 256 * e, Kind::U8, Save::Write, 256},
        {"LinkagePtzMode", 2864 + 256 * e, Kind::U8, Save::Write, 256},
    };
    return f;
}

Table table_of(const std::vector<Field>& f) { return Table{f.data(), f.size()}; }

} // namespace

AlarmNewIO::AlarmNewIO() : CRecordPage(808, kSize, Table{nullptr, 0})
{
    for (int e = 0; e < kInputs; ++e)
        m_input[e] = input_fields(e);
}

std::string AlarmNewIO::QueryAll(bool defaults)
{
    Records& cache = records();
    cache.clear();
    uint8_t mask[32];
    allChannels(mask);
    const int r = queryList(m_dev.handle, m_type, m_size, mask, defaults, cache);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    Json::Value a(Json::arrayValue);
    for (int e = 0; e < kInputs; ++e)
        for (const Record& rec : cache) {
            Json::Value o(Json::objectValue);
            toJson(table_of(m_input[e]), rec, o);
            a.append(o);
        }
    return write(a);
}

int AlarmNewIO::SaveAll(std::string data)
{
    if (data == "null" || !hasRecords())
        return 0;
    Json::Value v;
    if (!parse(data, v) || !v.isArray())
        return 0;
    Records next = records();
    const size_t c = next.size();
    // The records hold 3 C inputs and no more.
    if (c == 0 ? v.size() != 0 : v.size() > kInputs * c)
        return 0;
    for (Json::ArrayIndex a = 0; a < v.size(); ++a) {
        if (!v[a].isObject())
            return 0;
        Record& rec = next[a % c];
        const std::vector<Field>& fields = m_input[a / c];
        // Every array is read in full: entries the text lacks write 0.
        for (const Field& f : fields)
            if (f.count > 0)
                for (int g = 0; g < (f.groups > 1 ? f.groups : 1); ++g)
                    for (int k = 0; k < f.count; ++k)
                        wr(rec, f.offset + g * f.groupStride + k, 1, 0);
        if (!fromJson(table_of(fields), v[a], rec))
            return 0;
    }
    records() = next;
    return setList(m_dev.handle, m_type, records());
}
