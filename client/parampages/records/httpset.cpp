#include "httpset.h"

using namespace parampage;

namespace {

constexpr int kTypes = 9, kEntry = 88, kEntries = 236;

const Field kHttp[] = {
    {"Switch", 4, Kind::I8},
    {"CurAlarmType", 5, Kind::I8},
    {"c2Name", 12, Kind::Text, Save::Write, 32},
    {"c2URL", 44, Kind::Text, Save::Write, 128},
    {"UserName", 172, Kind::Text, Save::Write, 32},
    // Absent keeps what the device holds: a client that never shows it must not clear it.
    {"Password", 204, Kind::Text, Save::WhenPresent, 32},
};

const Field kAlarm[] = {
    {"AlarmType", 0, Kind::I8},
    {"PostAlarmTime", 1, Kind::I8},
    {"IntervalTime", 2, Kind::I8},
    {"AlarmEnable", 3, Kind::I8},
    {"MessageInfo", 8, Kind::Text, Save::Write, 80},
};

} // namespace

// The refused query answers "no_right", never the zeros it started from.
HttpSet::HttpSet() : CStructPage(804, 1028, table(kHttp), Read::Callback, false) {}

void HttpSet::extraToJson(const Record& rec, Json::Value& obj)
{
    Json::Value data(Json::arrayValue);
    for (int t = 0; t < kTypes; ++t) {
        const Record entry(rec.begin() + kEntries + t * kEntry, rec.begin() + kEntries + (t + 1) * kEntry);
        Json::Value e(Json::objectValue);
        toJson(table(kAlarm), entry, e);
        data.append(e);
    }
    obj["data"] = data;
}

bool HttpSet::extraFromJson(const Json::Value& obj, Record& rec)
{
    const Json::Value& data = member(obj, "data");
    if (!data.isNull() && !data.isArray())
        return false;
    // All nine entries, whatever the array holds: a missing one writes zeros.
    for (int t = 0; t < kTypes; ++t) {
        Record entry(rec.begin() + kEntries + t * kEntry, rec.begin() + kEntries + (t + 1) * kEntry);
        const Json::Value& e = elementAt(data, Json::ArrayIndex(t));
        if (!e.isNull() && !e.isObject())
            return false;
        if (!fromJson(table(kAlarm), e.isObject() ? e : Json::Value(Json::objectValue), entry))
            return false;
        std::copy(entry.begin(), entry.end(), rec.begin() + kEntries + t * kEntry);
    }
    return true;
}
