#include "ptzschedule.h"

#include "weekschedule.h"

using namespace parampage;

namespace {

const Field kFields[] = {
    {"Recovertime", 1544, Kind::U32},
    {"CruiseSwhich", 1548, Kind::U8},
};
const ScheduleKind kKinds[] = {
    {"PTZ0", "PTZLo", "PTZHi", 0}, {"PTZ1", "PTZLo", "PTZHi", 1}, {"PTZ2", "PTZLo", "PTZHi", 2},
    {"PTZ3", "PTZLo", "PTZHi", 3}, {"PTZ4", "PTZLo", "PTZHi", 4}, {"PTZ5", "PTZLo", "PTZHi", 5},
    {"PTZ6", "PTZLo", "PTZHi", 6}, {"PTZ7", "PTZLo", "PTZHi", 7},
};
constexpr WeekCells kWeek{8, 4};

} // namespace

PtzSchedule::PtzSchedule() : CRecordPage(868, 1560, table(kFields)) {}

void PtzSchedule::extraToJson(const Record& rec, Json::Value& obj)
{
    for (const ScheduleKind& k : kKinds)
        weekToJson(rec, kWeek, k, obj);
}

bool PtzSchedule::extraFromJson(const Json::Value& obj, Record& rec)
{
    return weekFromJson(obj, kWeek, kKinds, CellRebuild::Cleared, rec);
}
