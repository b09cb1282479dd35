// Sound alarm, page 861: one 664-byte record per channel, the level
// alarm's switches, its week schedule and its linkage.
#pragma once

#include "crecordpage.h"

class SoundAlarm : public parampage::CRecordPage {
public:
    SoundAlarm();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;

private:
};
