#include "floodlight.h"

#include "alarmlinkage.h"
#include "weekschedule.h"

using namespace parampage;

namespace {

const Field kFields[] = {
    {"BrightTime", 8, Kind::U8},
    {"FloodLightMode", 9, Kind::U8},
    {"FloodLightValue", 10, Kind::U8},
    {"FloodLightSwitch", 11, Kind::U8},
    {"StrobeFrequency", 12, Kind::U8},
    {"MbRow", 13, Kind::U8, Save::ReadOnly},
    {"MbCol", 14, Kind::U8, Save::ReadOnly},
    {"Sensitivity", 15, Kind::U8},
    {"AlarmOutTime", 600, Kind::U8},
    {"RecordDelayTime", 601, Kind::U8},
    {"EmailLink", 602, Kind::U8},
    {"RecordSwitch", 603, Kind::U8},
    {"AlarmOut", 604, Kind::U8},
    {"SensitivityExNight", 605, Kind::U8},
    {"loudAlarmLink", 606, Kind::U8},
    {"SirenSwitch", 607, Kind::U8},
    {"SirenValue", 608, Kind::U8},
    {"SirenTime", 609, Kind::U8},
    {"ColorImageCtrl", 611, Kind::U8},
    {"SirenType", 612, Kind::U8, Save::WhenPresent},
    {"PageBit", 613, Kind::U8, Save::ReadOnly},
    {"WirelessLightMode", 614, Kind::U8},
    {"RedBlueLightSwitch", 615, Kind::U8, Save::WhenPresent},
    {"RedBlueLightTime", 616, Kind::U8, Save::WhenPresent},
};

constexpr int kArea = 400;
// Both area forms describe the same 200 bytes; a save takes the one the
// cached record's "MbRow" names, whatever the text says.
const Field kGrid[] = {{"BlockRegion", kArea, Kind::U8, Save::Write, 200}};
const Field kRectCounts[] = {
    {"RectRegion.MotionNum", kArea, Kind::U8, Save::Zeroed, 4},
    {"RectRegion.Sensitivities", kArea + 36, Kind::U8, Save::Zeroed, 4},
};

const ScheduleKind kFlood[] = {{"Flood", "FloodLo", "FloodHi", 0}};
constexpr WeekCells kWeek{16, 1};

bool rect_form(const Record& rec)
{
    const uint32_t row = rd(rec, 13, 1);
    return row >= 200 && row <= 202;
}

} // namespace

FloodLight::FloodLight() : CRecordPage(838, 624, table(kFields)) {}

void FloodLight::extraToJson(const Record& rec, Json::Value& obj)
{
    weekToJson(rec, kWeek, kFlood[0], obj);
    toJson(table(kGrid), rec, obj);
    toJson(table(kRectCounts), rec, obj);
    rectsToJson(rec, kArea + 4, obj["RectRegion"]["Rect"]);
}

bool FloodLight::extraFromJson(const Json::Value& obj, Record& rec)
{
    if (!weekFromJson(obj, kWeek, kFlood, CellRebuild::Cleared, rec))
        return false;
    if (!rect_form(rec))
        return fromJson(table(kGrid), obj, rec);
    if (!fromJson(table(kRectCounts), obj, rec))
        return false;
    const Json::Value& rr = member(obj, "RectRegion");
    return rectsFromJson(rr.isObject() ? rr["Rect"] : Json::Value::nullSingleton(), kArea + 4, rec);
}
