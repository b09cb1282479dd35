// Record schedules of IP cameras, page 160825: the record of page 520 with
// the camera's kinds (normal, motion, alarm, PIR in the byte cells, sound in
// the word cells). Saves take each kind as two arrays of seven day numbers
// and rebuild the seven days' cells whole; the eighth row stays.
#pragma once

#include "crecordpage.h"

class RecPlanIPC : public parampage::CRecordPage {
public:
    RecPlanIPC();
    std::string QueryOne(int) override { return "err"; }

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
