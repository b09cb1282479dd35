#include "ioalarmmanage.h"

using namespace parampage;

namespace {

constexpr int kSize = 1056;

const Field kSensors[] = {
    {"DispatchedFlag", 4, Kind::U32},
    {"ChangeDispatched", 16, Kind::U8, Save::Write, 16},
};

} // namespace

IOAlarmManage::IOAlarmManage() : CRecordPage(818, kSize, table(kSensors)) {}

std::string IOAlarmManage::QueryAll(bool)
{
    // Always the current values; the device sends the record as its struct.
    Record rec(kSize, 0);
    wr(rec, 0, 4, kSize);
    Records none;
    const int r = queryStructList(m_dev.handle, m_type, rec, 4, nullptr, false, none);
    if (r == 0)
        return "err";
    // A refusal is no settings: zeros answered here would be saved back.
    if (r == 2)
        return "no_right";
    records().assign(1, rec);
    Json::Value o(Json::objectValue);
    toJson(m_table, rec, o);
    Json::Value& names = o["SensorName"];
    names = Json::Value(Json::arrayValue);
    for (int s = 0; s < 16; ++s) {
        Field f{"n", 32 + 64 * s, Kind::Text};
        f.count = 64;
        Json::Value one(Json::objectValue);
        toJson(Table{&f, 1}, rec, one);
        names.append(one["n"]);
    }
    return write(o);
}

int IOAlarmManage::SaveAll(std::string data)
{
    Json::Value v;
    Record rec;
    if (!takeStruct(data, v, rec))
        return 0;
    // A missing list clears every name; a name longer than its field is cut.
    const Json::Value& names = member(v, "SensorName");
    if (!names.isNull() && !names.isArray())
        return 0;
    for (int s = 0; s < 16; ++s) {
        const Json::Value& n = names.isArray() && Json::ArrayIndex(s) < names.size() ? names[s] : Json::Value::nullSingleton();
        if (!n.isNull() && !n.isString())
            return 0;
        storeText(rec, 32 + 64 * s, 64, n.isString() ? n.asString() : std::string());
    }
    return storeStruct(rec);
}
