// PIR alarm, page 723: one 472-byte record per channel, the motion record's
// sibling with its own linkage bytes and an eight-point detection polygon.
#pragma once

#include "alarmmotion.h"

class AlarmPIR : public AlarmMotion {
public:
    AlarmPIR();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
