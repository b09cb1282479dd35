#include "recplan.h"

#include "weekschedule.h"

using namespace parampage;

namespace {

const Field kFields[] = {
    {"SmartScheduleEnable", 136, Kind::U8, Save::ReadOnly},
    {"ScheduleMode", 137, Kind::U8},
    {"onlySDexit", 138, Kind::U8, Save::ReadOnly},
    {"PageBit", 139, Kind::U8, Save::ReadOnly},
    {"SubNormalHour", 220, Kind::I32, Save::Write, 7, 0, true},
    {"SubMotionHour", 252, Kind::I32, Save::Write, 7, 0, true},
};
const Field kSmart[] = {
    {"SmartNormalResolution", 140, Kind::U8, Save::Write, 7, 0, true},
    {"SmartAlarmResolution", 148, Kind::U8, Save::Write, 7, 0, true},
    {"SmartNormalHour", 156, Kind::I32, Save::Write, 7, 0, true},
    {"SmartAlarmHour", 188, Kind::I32, Save::Write, 7, 0, true},
};
const ScheduleKind kByteKinds[] = {
    {"Normal", "NormalLo", "NormalHi", 0},
    {"Motion", "MotionLo", "MotionHi", 1},
    {"Alarm", "AlarmLo", "AlarmHi", 2},
    {"Pir", "PirLo", "PirHi", 7},
};
const ScheduleKind kWordKinds[] = {
    {"Intelligent", "IntelligentLo", "IntelligentHi", 0},
};
constexpr WeekCells kBytes{348, 1}, kWords{732, 4};

} // namespace

RecPlan::RecPlan() : CRecordPage(520, kSize, table(kFields)) {}

void RecPlan::forgetDevice(const void* key)
{
    CRecordPage::forgetDevice(key);
    m_smart.erase(key);
}

std::string RecPlan::QueryAll(bool defaults)
{
    // Each query of a device decides its own smart flag: a device without the
    // smart schedule never gets one written because another device had it.
    m_smart[m_dev.key] = false;
    return CRecordPage::QueryAll(defaults);
}

void RecPlan::extraToJson(const Record& rec, Json::Value& obj)
{
    if (rd(rec, 136, 1) != 0) {
        toJson(table(kSmart), rec, obj);
        m_smart[m_dev.key] = true;
    }
    for (const ScheduleKind& k : kByteKinds)
        weekToJson(rec, kBytes, k, obj);
    for (const ScheduleKind& k : kWordKinds)
        weekToJson(rec, kWords, k, obj);
}

bool RecPlan::extraFromJson(const Json::Value& obj, Record& rec)
{
    const bool smart = m_smart[m_dev.key];
    int64_t mode = 0;
    if (!toInt(member(obj, "ScheduleMode"), mode))
        return false;
    if (mode == 1 && smart) {
        for (int d = 0; d < 7; ++d) {
            wr(rec, 140 + d, 1, 0);
            wr(rec, 148 + d, 1, 0);
            wr(rec, 156 + 4 * d, 4, 0);
            wr(rec, 188 + 4 * d, 4, 0);
        }
        if (!fromJson(table(kSmart), obj, rec))
            return false;
    }
    // A missing hour mask reads 0 (the table left the words it had).
    const Json::Value& subN = member(obj, "SubNormalHour");
    const Json::Value& subM = member(obj, "SubMotionHour");
    for (int d = 0; d < 7; ++d) {
        if (!subN.isArray() || Json::ArrayIndex(d) >= subN.size())
            wr(rec, 220 + 4 * d, 4, 0);
        if (!subM.isArray() || Json::ArrayIndex(d) >= subM.size())
            wr(rec, 252 + 4 * d, 4, 0);
    }
    if (!weekFromJson(obj, kBytes, kByteKinds, CellRebuild::KeepOthers, rec) ||
        !weekFromJson(obj, kWords, kWordKinds, CellRebuild::KeepOthers, rec))
        return false;
    wr(rec, 136, 1, smart ? 1 : 0);
    return true;
}
