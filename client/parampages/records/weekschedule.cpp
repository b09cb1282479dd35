#include "weekschedule.h"

#include "crecordpage.h"

namespace parampage {

namespace {

int cellAt(WeekCells w, int day, int cell) { return w.offset + (day * kDayCells + cell) * w.cellBytes; }

} // namespace

uint64_t dayMask(uint32_t lo, uint32_t hi) { return uint64_t(lo) | uint64_t(hi & 0xFFFFu) << 32; }

uint32_t dayLo(uint64_t mask) { return uint32_t(mask); }

uint32_t dayHi(uint64_t mask) { return uint32_t(mask >> 32) & 0xFFFFu; }

void weekToJson(const Record& r, WeekCells w, const ScheduleKind& k, Json::Value& obj)
{
    Json::Value& week = obj[k.key];
    week = Json::Value(Json::arrayValue);
    for (int d = 0; d < kWeekDays; ++d) {
        uint64_t m = 0;
        for (int j = 0; j < kDayCells; ++j)
            if ((rd(r, cellAt(w, d, j), w.cellBytes) >> k.bit) & 1u)
                m |= uint64_t(1) << j;
        Json::Value day(Json::objectValue);
        day[k.lo] = Json::UInt(dayLo(m));
        day[k.hi] = Json::UInt(dayHi(m));
        week.append(day);
    }
}

bool weekMasks(const Json::Value& obj, const ScheduleKind& k, uint64_t masks[kWeekDays])
{
    const Json::Value& week = member(obj, k.key);
    if (!week.isNull() && !week.isArray())
        return false;
    for (int d = 0; d < kWeekDays; ++d) {
        const Json::Value& day = elementAt(week, Json::ArrayIndex(d));
        if (!day.isNull() && !day.isObject())
            return false;
        // The low key's 32-bit pattern (-1 is all 32 cells); the high key's low 16 bits.
        uint32_t lo = 0, hi = 0;
        if (day.isObject() && (!toMask(day[k.lo], lo) || !toMask(day[k.hi], hi)))
            return false;
        masks[d] = dayMask(lo, hi);
    }
    return true;
}

bool weekFromJson(const Json::Value& obj, WeekCells w, const ScheduleKind* kinds, size_t n, CellRebuild how, Record& r)
{
    uint32_t owned = 0;
    for (size_t i = 0; i < n; ++i)
        owned |= 1u << kinds[i].bit;
    for (int d = 0; d < kWeekDays; ++d)
        for (int j = 0; j < kDayCells; ++j) {
            const int at = cellAt(w, d, j);
            wr(r, at, w.cellBytes, how == CellRebuild::Cleared ? 0 : rd(r, at, w.cellBytes) & ~owned);
        }
    for (size_t i = 0; i < n; ++i) {
        uint64_t masks[kWeekDays];
        if (!weekMasks(obj, kinds[i], masks))
            return false;
        for (int d = 0; d < kWeekDays; ++d)
            for (int j = 0; j < kDayCells; ++j)
                if ((masks[d] >> j) & 1u) {
                    const int at = cellAt(w, d, j);
                    wr(r, at, w.cellBytes, rd(r, at, w.cellBytes) | (1u << kinds[i].bit));
                }
    }
    return true;
}

} // namespace parampage
