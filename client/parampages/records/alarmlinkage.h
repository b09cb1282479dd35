// Linkage members several alarm pages share.
#pragma once

#include "paramcodec.h"

namespace parampage {

// More alarm outputs than the field's 16 bytes count as 16.
int outputCount(int alarmOutNum);
// "AlarmOutManager": one byte per alarm output of the device, absent when it
// has none.
void alarmOutManagerToJson(const Record& rec, int offset, int alarmOutNum, Json::Value& obj);
bool alarmOutManagerFromJson(const Json::Value& obj, int offset, int alarmOutNum, Record& rec);
// Four rectangles {"x", "y", "w", "h"} of signed 16-bit values.
void rectsToJson(const Record& rec, int offset, Json::Value& out);
bool rectsFromJson(const Json::Value& rects, int offset, Record& rec);

} // namespace parampage
