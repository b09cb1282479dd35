#include "intelligentplan.h"

#include "weekschedule.h"

using namespace parampage;

namespace {

const ScheduleKind kSmart = {"Intelligent", "IntelligentLow", "IntelligentHi", 0};
const ScheduleKind kSmartByte = {"Intelligent", "IntelligentLow", "IntelligentHi", 3};
const ScheduleKind kAi[] = {
    {"AI_FD", "AI_FDLow", "AI_FDHi", 1},
    {"AI_PD", "AI_PDLow", "AI_PDHi", 2},
    {"aiIntelligent", "aiIntelligentLow", "aiIntelligentHi", 3},
};
constexpr WeekCells kBytes{348, 1}, kWords{732, 4};

} // namespace

IntelligentPlan::IntelligentPlan() : CRecordPage(520, 2268, Table{nullptr, 0}) {}

bool IntelligentPlan::smartInBytes() const
{
    return m_dev.deviceKind == 6 && m_dev.uiType != 50 && m_dev.uiType != 52;
}

void IntelligentPlan::extraToJson(const Record& rec, Json::Value& obj)
{
    if (smartInBytes())
        weekToJson(rec, kBytes, kSmartByte, obj);
    else
        weekToJson(rec, kWords, kSmart, obj);
    for (const ScheduleKind& k : kAi) {
        if (hasAi()) {
            weekToJson(rec, kWords, k, obj);
            continue;
        }
        // A camera keeps no AI schedule in this record: all days read empty.
        Json::Value& week = obj[k.key];
        week = Json::Value(Json::arrayValue);
        for (int d = 0; d < kWeekDays; ++d) {
            Json::Value day(Json::objectValue);
            day[k.lo] = 0u;
            day[k.hi] = 0u;
            week.append(day);
        }
    }
}

bool IntelligentPlan::extraFromJson(const Json::Value& obj, Record& rec)
{
    const bool bytes = smartInBytes();
    if (!weekFromJson(obj, bytes ? kBytes : kWords, bytes ? &kSmartByte : &kSmart, 1, CellRebuild::KeepOthers, rec))
        return false;
    return !hasAi() || weekFromJson(obj, kWords, kAi, CellRebuild::KeepOthers, rec);
}
