// Motion detection, page 516: one 440-byte record per channel.
#pragma once

#include "crecordpage.h"

class AlarmMotion : public parampage::CRecordPage {
public:
    AlarmMotion();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;

private:
    int m_alarmOutNum = 0; // of the device, at the last conversion to JSON
};
