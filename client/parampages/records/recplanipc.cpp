#include "recplanipc.h"

#include "weekschedule.h"

using namespace parampage;

namespace {

const ScheduleKind kByteKinds[] = {
    {"Normal", "NormalLo", "NormalHi", 0},
    {"Motion", "MotionLo", "MotionHi", 1},
    {"Alarm", "AlarmLo", "AlarmHi", 2},
    {"Pir", "PirLo", "PirHi", 7},
};
const ScheduleKind kSound = {"Sound", "SoundLo", "SoundHi", 6};
constexpr WeekCells kBytes{348, 1}, kWords{732, 4};

// The seven day masks of a kind saved as two arrays of day numbers; a
// missing array or entry reads 0. False for a value of the wrong type.
bool dayArrays(const Json::Value& obj, const ScheduleKind& k, uint64_t masks[kWeekDays])
{
    const Json::Value& lo = member(obj, k.lo);
    const Json::Value& hi = member(obj, k.hi);
    if ((!lo.isNull() && !lo.isArray()) || (!hi.isNull() && !hi.isArray()))
        return false;
    for (int d = 0; d < kWeekDays; ++d) {
        uint32_t l = 0, h = 0;
        if (lo.isArray() && Json::ArrayIndex(d) < lo.size() && !toMask(lo[d], l))
            return false;
        if (hi.isArray() && Json::ArrayIndex(d) < hi.size() && !toMask(hi[d], h))
            return false;
        masks[d] = dayMask(l, h);
    }
    return true;
}

} // namespace

RecPlanIPC::RecPlanIPC() : CRecordPage(520, 2268, Table{nullptr, 0}) {}

void RecPlanIPC::extraToJson(const Record& rec, Json::Value& obj)
{
    for (const ScheduleKind& k : kByteKinds)
        weekToJson(rec, kBytes, k, obj);
    weekToJson(rec, kWords, kSound, obj);
}

bool RecPlanIPC::extraFromJson(const Json::Value& obj, Record& rec)
{
    // Byte cells start from 0 (the normal kind's pass) and take the four kinds' bits.
    for (const ScheduleKind& k : kByteKinds) {
        uint64_t m[kWeekDays];
        if (!dayArrays(obj, k, m))
            return false;
        const bool first = &k == &kByteKinds[0];
        for (int d = 0; d < kWeekDays; ++d)
            for (int j = 0; j < kDayCells; ++j) {
                const int at = kBytes.offset + d * kDayCells + j;
                const uint32_t was = first ? 0 : rd(rec, at, 1);
                wr(rec, at, 1, was | uint32_t(((m[d] >> j) & 1u) << k.bit));
            }
    }
    uint64_t sound[kWeekDays];
    // Word cells are written whole: the sound bit or nothing.
    if (!dayArrays(obj, kSound, sound))
        return false;
    for (int d = 0; d < kWeekDays; ++d)
        for (int j = 0; j < kDayCells; ++j)
            wr(rec, kWords.offset + (d * kDayCells + j) * 4, 4, ((sound[d] >> j) & 1u) ? 0x40u : 0u);
    return true;
}
