// Alarm schedules, page 716: per channel a 392-byte record of one byte per
// half hour whose bits are the schedules "Alarm1" to "Alarm8". A save
// rebuilds every bit of the seven days; the eighth day block stays.
#pragma once

#include "crecordpage.h"

class AlarmPlan : public parampage::CRecordPage {
public:
    AlarmPlan();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
