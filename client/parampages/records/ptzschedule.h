// PTZ task schedules, page 868: per channel a 1560-byte record of one 32-bit
// word per half hour whose bits 0 to 7 are the task kinds "PTZ0" to "PTZ7",
// with the schedule switch and the return time. A save keeps only the kinds'
// bits of the seven days; the eighth day block stays.
#pragma once

#include "crecordpage.h"

class PtzSchedule : public parampage::CRecordPage {
public:
    PtzSchedule();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
