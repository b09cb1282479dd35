// One record segment of a day search, as the playback pages build it from
// the device's answer and hand it to the time line and the download lists.
#pragma once

#include "model_servicelocator.h"

#include <QColor>

#include <cstdint>

struct _recfile_info_t {
    uint32_t searchIndex = 0;
    QColor fillColor;
    DateTime begin = 0;
    DateTime end = 0;
    uint32_t recordType = 0;
    uint32_t size = 0;
    // Written by the download-by-file list; the time line copies them.
    int downloadState = 0;
    int downloadPercent = 0;
};

// A DateTime from its fields (year in bits 0-15, then one byte each).
inline DateTime makeRecDateTime(int year, int month, int day, int hour, int minute, int second)
{
    return DateTime(uint16_t(year)) | DateTime(uint8_t(month)) << 16 | DateTime(uint8_t(day)) << 24 |
           DateTime(uint8_t(hour)) << 32 | DateTime(uint8_t(minute)) << 40 | DateTime(uint8_t(second)) << 48;
}
inline int recHour(DateTime v) { return int((v >> 32) & 0xFF); }
inline int recMinute(DateTime v) { return int((v >> 40) & 0xFF); }
inline int recSecond(DateTime v) { return int((v >> 48) & 0xFF); }
