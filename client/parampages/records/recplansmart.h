// The smart record schedule, page 585: per channel a 392-byte record of one
// byte per half hour; bit 0 reads as "Smart", and a save writes each cell of
// the seven days whole (0x3F selected, 0 not). The eighth row stays.
#pragma once

#include "crecordpage.h"

class RecPlanSmart : public parampage::CRecordPage {
public:
    RecPlanSmart();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
