#include "emailplan.h"

#include "ZTNet.h"
#include "weekschedule.h"

using namespace parampage;

namespace {

// As answered, in this order; "VESKAlarm2" and "Pir" are both bit 5.
const ScheduleKind kShown[] = {
    {"Motion", "MotionLo", "MotionHi", 0},         {"Alarm", "AlarmLo", "AlarmHi", 1},
    {"VESKEvent", "EventLo", "EventHi", 2},        {"Intelli", "IntelliLo", "IntelliHi", 3},
    {"VESKAlarm1", "AlarmLo", "AlarmHi", 4},       {"VESKAlarm2", "AlarmLo", "AlarmHi", 5},
    {"VESKAlarm3", "AlarmLo", "AlarmHi", 6},       {"Pir", "PirLo", "PirHi", 5},
};
// As saved: bit 5 from "Pir"; bit 7 belongs to none and ends 0.
const ScheduleKind kSaved[] = {
    {"Motion", "MotionLo", "MotionHi", 0},   {"Alarm", "AlarmLo", "AlarmHi", 1},
    {"VESKEvent", "EventLo", "EventHi", 2},  {"Intelli", "IntelliLo", "IntelliHi", 3},
    {"VESKAlarm1", "AlarmLo", "AlarmHi", 4}, {"VESKAlarm3", "AlarmLo", "AlarmHi", 6},
    {"Pir", "PirLo", "PirHi", 5},
};
const ScheduleKind kEvent = {"Event", "EventLo", "EventHi", 0};
constexpr WeekCells kWeek{8, 1}, kEventWeek{4, 1};

} // namespace

EmailPlan::EmailPlan() : CRecordPage(578, kSize, Table{nullptr, 0}) {}

void EmailPlan::forgetDevice(const void* key)
{
    CRecordPage::forgetDevice(key);
    m_events.erase(key);
}

std::string EmailPlan::QueryAll(bool defaults)
{
    Records& cache = records();
    cache.clear();
    Record& events = m_events[m_dev.key];
    events.assign(kEventSize, 0);
    uint8_t mask[32];
    allChannels(mask);
    const int r = queryStructList(m_dev.handle, m_type, events, m_size, mask, defaults, cache);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    return answerAll();
}

void EmailPlan::extraToJson(const Record& rec, Json::Value& obj)
{
    for (const ScheduleKind& k : kShown)
        weekToJson(rec, kWeek, k, obj);
    weekToJson(m_events[m_dev.key], kEventWeek, kEvent, obj);
}

bool EmailPlan::extraFromJson(const Json::Value& obj, Record& rec)
{
    return weekFromJson(obj, kWeek, kSaved, CellRebuild::Cleared, rec);
}

int EmailPlan::SaveAll(std::string data)
{
    Records next;
    if (!applyArray(data, next))
        return 0;
    auto it = m_events.find(m_dev.key);
    if (it == m_events.end() || it->second.size() != size_t(kEventSize))
        return 0;
    Json::Value v;
    parse(data, v);
    // The device-wide schedule of the first object: each cell byte 1 or 0.
    uint64_t masks[kWeekDays];
    if (!weekMasks(elementAt(v, 0), kEvent, masks))
        return 0;
    Record events = it->second;
    for (int d = 0; d < kWeekDays; ++d)
        for (int j = 0; j < kDayCells; ++j)
            events[size_t(kEventWeek.offset + d * kDayCells + j)] = uint8_t((masks[d] >> j) & 1u);
    wr(events, 0, 4, kEventSize);
    records() = next;
    it->second = events;
    if (!m_dev.handle || records().empty())
        return 0;
    std::vector<uint8_t> flat;
    for (Record& rec : records()) {
        wr(rec, 0, 4, uint64_t(m_size));
        flat.insert(flat.end(), rec.begin(), rec.end());
    }
    ZTNetSetParamParam p{};
    p.type = uint32_t(m_type);
    p.record = it->second.data();
    p.list = flat.data();
    p.list_count = uint32_t(records().size());
    const int r = ZTNetSetParam(m_dev.handle, &p);
    return r == 2 ? 2 : r ? 1 : 0;
}
