#include "alarmabnormity.h"

#include "alarmlinkage.h"

using namespace parampage;

namespace {

constexpr int kKinds = 6, kSize = 128;

const Field kAbnormity[] = {
    {"StructSize", 0, Kind::U32, Save::ReadOnly},
    {"Enable", 8, Kind::U8},
    {"BuzzerMooTime", 9, Kind::U8},
    {"ShowMessage", 10, Kind::U8},
    {"SendEmail", 11, Kind::U8},
    {"AlarmOut", 12, Kind::U8},
    {"AlarmOutTime", 13, Kind::U8},
};
// Only with two or more outputs.
const Field kOutputs[] = {{"AlarmOutManager", 16, Kind::U8, Save::Write, 16, 0, true}};

// JSON element i is device record r(i).
int record_of(int i) { return i == 0 ? 2 : i == 2 ? 0 : i; }

} // namespace

AlarmAbnormity::AlarmAbnormity() : CRecordPage(517, kSize, table(kAbnormity)) {}

void AlarmAbnormity::StructToJson(int i)
{
    m_json = Json::Value(Json::objectValue);
    m_json["ch"] = i;
    const Record& rec = records()[size_t(record_of(i))];
    toJson(m_table, rec, m_json);
    const int n = outputCount(m_dev.alarmOutNum);
    if (n >= 2) {
        Field f = kOutputs[0];
        f.count = n;
        toJson(Table{&f, 1}, rec, m_json);
    }
    Json::Value& ex = m_json["AlarmOutManagerEx"];
    ex = Json::Value(Json::arrayValue);
    for (int m = 0; m < 3; ++m) {
        Json::Value a(Json::arrayValue);
        for (int k = 0; k < 32; ++k)
            a.append(Json::Int(rd(rec, 32 + 32 * m + k, 1)));
        ex.append(a);
    }
}

std::string AlarmAbnormity::QueryAll(bool defaults)
{
    Records got;
    const int r = queryList(m_dev.handle, m_type, kSize, nullptr, defaults, got);
    if (r == 0)
        return "err";
    // A refusal, of the defaults too, is no settings: zeros answered here
    // would be saved back. The records read before stay for the next save.
    if (r == 2)
        return "no_right";
    // Every kind must come: a zeroed stand-in would be saved over the missing one.
    if (got.size() < size_t(kKinds))
        return "err";
    Records& cache = records();
    cache.assign(got.begin(), got.begin() + kKinds);
    Json::Value a(Json::arrayValue);
    for (int i = 0; i < kKinds; ++i) {
        StructToJson(i);
        a.append(m_json);
    }
    return write(a);
}

int AlarmAbnormity::SaveAll(std::string data)
{
    if (data == "null" || !hasRecords() || records().size() != size_t(kKinds))
        return 0;
    Json::Value v;
    if (!parse(data, v) || !v.isArray() || v.size() > Json::ArrayIndex(kKinds))
        return 0;
    Records next = records();
    const int n = outputCount(m_dev.alarmOutNum);
    for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
        Record& rec = next[size_t(record_of(int(i)))];
        if (!fromJson(m_table, v[i], rec))
            return 0;
        if (n >= 2) {
            Field f = kOutputs[0];
            f.count = n;
            if (!fromJson(Table{&f, 1}, v[i], rec))
                return 0;
        }
        // A missing mask set clears it, as the device's web pages expect.
        const Json::Value& ex = member(v[i], "AlarmOutManagerEx");
        if (!ex.isNull() && !ex.isArray())
            return 0;
        for (int m = 0; m < 3; ++m) {
            const Json::Value& a = ex.isArray() && Json::ArrayIndex(m) < ex.size() ? ex[m] : Json::Value::nullSingleton();
            if (!a.isNull() && !a.isArray())
                return 0;
            for (int k = 0; k < 32; ++k) {
                uint64_t u = 0;
                if (!toUInt(a.isArray() && Json::ArrayIndex(k) < a.size() ? a[k] : Json::Value::nullSingleton(), u))
                    return 0;
                wr(rec, 32 + 32 * m + k, 1, u);
            }
        }
    }
    records() = next;
    return setList(m_dev.handle, m_type, records());
}
