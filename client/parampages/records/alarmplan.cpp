#include "alarmplan.h"

#include "weekschedule.h"

using namespace parampage;

namespace {

const ScheduleKind kKinds[] = {
    {"Alarm1", "AlarmLo", "AlarmHi", 0}, {"Alarm2", "AlarmLo", "AlarmHi", 1}, {"Alarm3", "AlarmLo", "AlarmHi", 2},
    {"Alarm4", "AlarmLo", "AlarmHi", 3}, {"Alarm5", "AlarmLo", "AlarmHi", 4}, {"Alarm6", "AlarmLo", "AlarmHi", 5},
    {"Alarm7", "AlarmLo", "AlarmHi", 6}, {"Alarm8", "AlarmLo", "AlarmHi", 7},
};
constexpr WeekCells kWeek{8, 1};

} // namespace

AlarmPlan::AlarmPlan() : CRecordPage(716, 392, Table{nullptr, 0}) {}

void AlarmPlan::extraToJson(const Record& rec, Json::Value& obj)
{
    for (const ScheduleKind& k : kKinds)
        weekToJson(rec, kWeek, k, obj);
}

bool AlarmPlan::extraFromJson(const Json::Value& obj, Record& rec)
{
    return weekFromJson(obj, kWeek, kKinds, CellRebuild::Cleared, rec);
}
