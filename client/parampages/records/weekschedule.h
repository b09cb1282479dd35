// Week schedules of the record pages: 7 day blocks (day 0 Sunday) of 48
// half-hour cells, one byte or one 32-bit word per cell, one bit per kind.
// In JSON each day of a kind is an object of two unsigned numbers: the low
// key holds cells 0 to 31 (bit k = cell k), the high key cells 32 to 47 in
// its bits 0 to 15.
#pragma once

#include "paramcodec.h"

#include <cstddef>
#include <cstdint>

namespace parampage {

constexpr int kWeekDays = 7, kDayCells = 48;

// One kind: its member, the two keys of its day objects and its cell bit.
struct ScheduleKind {
    const char* key;
    const char* lo;
    const char* hi;
    int bit;
};

// Where a week lies in a record: its first cell and the bytes of a cell.
struct WeekCells {
    int offset;
    int cellBytes; // 1 or 4
};

// The 48 cells of a day from its two keys, and back.
uint64_t dayMask(uint32_t lo, uint32_t hi);
uint32_t dayLo(uint64_t mask);
uint32_t dayHi(uint64_t mask);

// Adds the kind's week (7 day objects) to the object.
void weekToJson(const Record& r, WeekCells w, const ScheduleKind& k, Json::Value& obj);
// The kind's 7 day masks of the object; a missing week, day or key reads 0.
// False for a value of the wrong type.
bool weekMasks(const Json::Value& obj, const ScheduleKind& k, uint64_t masks[kWeekDays]);

enum class CellRebuild {
    Cleared, // every cell starts from 0: only the kinds given stay
    KeepOthers, // only the kinds' own bits are rewritten
};
// Writes the kinds of the object into the week's cells; false (the record
// half-written: callers work on a copy) for a value of the wrong type.
bool weekFromJson(const Json::Value& obj, WeekCells w, const ScheduleKind* kinds, size_t n, CellRebuild how,
                  Record& r);

template <size_t N>
bool weekFromJson(const Json::Value& obj, WeekCells w, const ScheduleKind (&kinds)[N], CellRebuild how, Record& r)
{
    return weekFromJson(obj, w, kinds, N, how, r);
}

} // namespace parampage
