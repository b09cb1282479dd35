#include "ftpplan.h"

#include "weekschedule.h"

using namespace parampage;

namespace {

const Field kFields[] = {
    {"PageBit", 392, Kind::U8, Save::ReadOnly},
};
const ScheduleKind kKinds[] = {
    {"Normal", "NormalLo", "NormalHi", 0}, {"Motion", "MotionLo", "MotionHi", 1}, {"Alarm", "AlarmLo", "AlarmHi", 2},
    {"Pir", "PirLo", "PirHi", 3},          {"Intelligent", "IntelligentLo", "IntelligentHi", 4},
};
constexpr WeekCells kWeek{8, 1};

} // namespace

FtpPlan::FtpPlan() : CRecordPage(866, 456, table(kFields)) {}

void FtpPlan::extraToJson(const Record& rec, Json::Value& obj)
{
    for (const ScheduleKind& k : kKinds)
        weekToJson(rec, kWeek, k, obj);
}

bool FtpPlan::extraFromJson(const Json::Value& obj, Record& rec)
{
    return weekFromJson(obj, kWeek, kKinds, CellRebuild::KeepOthers, rec);
}
