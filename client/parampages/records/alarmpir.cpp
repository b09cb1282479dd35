#include "alarmpir.h"

using namespace parampage;

namespace {

constexpr int kSize = 472, kPolygon = 440, kPoints = 8;

const Field kPirOwn[] = {
    {"PIRFlag", 280, Kind::U8, Save::ReadOnly},
    {"LightLinkage", 283, Kind::U8},
    {"LoudSpeaker", 284, Kind::U8},
    {"FtpVideoLink", 285, Kind::U8},
    {"CloudPicUpload", 286, Kind::U8},
    {"CloudVideoUpload", 287, Kind::U8},
    {"sendToFTP", 288, Kind::U8, Save::WhenPresent},
    {"Snapshot", 289, Kind::U8, Save::WhenPresent},
};

} // namespace

AlarmPIR::AlarmPIR() : AlarmMotion(723, kSize, table(kPirOwn)) {}

void AlarmPIR::extraToJson(const Record& rec, Json::Value& obj)
{
    AlarmMotion::extraToJson(rec, obj);
    Json::Value& area = obj["DetectArea"];
    area = Json::Value(Json::arrayValue);
    for (int k = 0; k < kPoints; ++k) {
        Json::Value p(Json::objectValue);
        p["x"] = Json::UInt(rd(rec, kPolygon + 4 * k, 2));
        p["y"] = Json::UInt(rd(rec, kPolygon + 4 * k + 2, 2));
        area.append(p);
    }
}

bool AlarmPIR::extraFromJson(const Json::Value& obj, Record& rec)
{
    if (!AlarmMotion::extraFromJson(obj, rec))
        return false;
    // Points the array gives are written, at most the record's eight.
    const Json::Value& area = member(obj, "DetectArea");
    if (area.isNull())
        return true;
    if (!area.isArray())
        return false;
    for (Json::ArrayIndex k = 0; k < area.size() && k < Json::ArrayIndex(kPoints); ++k) {
        const Json::Value& p = area[k];
        if (!p.isNull() && !p.isObject())
            return false;
        int64_t x = 0, y = 0;
        if (!toInt(p.isObject() ? p["x"] : Json::Value::nullSingleton(), x) ||
            !toInt(p.isObject() ? p["y"] : Json::Value::nullSingleton(), y))
            return false;
        wr(rec, kPolygon + 4 * int(k), 2, uint64_t(x));
        wr(rec, kPolygon + 4 * int(k) + 2, 2, uint64_t(y));
    }
    return true;
}
