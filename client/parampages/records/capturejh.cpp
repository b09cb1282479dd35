#include "capturejh.h"

#include "weekschedule.h"

using namespace parampage;

namespace {

const Field kFields[] = {
    {"PageBit", 392, Kind::U8, Save::ReadOnly},
};
// In the order of the device's own passes: "Normal" first, starting each
// cell from 0, the others adding their bits.
const ScheduleKind kKinds[] = {
    {"Normal", "NormalLo", "NormalHi", 0},
    {"Motion", "MotionLo", "MotionHi", 1},
    {"Intelligent", "IntelligentLo", "IntelligentHi", 3},
    {"Alarm", "AlarmLo", "AlarmHi", 2},
    {"Pir", "PirLo", "PirHi", 7},
};
const int kShownOrder[] = {0, 1, 3, 2, 4}; // Normal, Motion, Alarm, Intelligent, Pir
constexpr WeekCells kWeek{8, 1};

} // namespace

CaptureJh::CaptureJh() : CRecordPage(599, 396, table(kFields)) {}

void CaptureJh::extraToJson(const Record& rec, Json::Value& obj)
{
    for (int i : kShownOrder)
        weekToJson(rec, kWeek, kKinds[i], obj);
}

bool CaptureJh::extraFromJson(const Json::Value& obj, Record& rec)
{
    return weekFromJson(obj, kWeek, kKinds, CellRebuild::Cleared, rec);
}
