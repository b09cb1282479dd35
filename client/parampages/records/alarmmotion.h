// Motion detection, page 516: one 440-byte record per channel.
#pragma once

#include "crecordpage.h"

class AlarmMotion : public parampage::CRecordPage {
public:
    AlarmMotion();

protected:
    // The PIR record shares bytes 0 to 279 and 312 to 439 with this one;
    // `own` holds the members of the bytes in between.
    AlarmMotion(int type, int size, parampage::Table own);
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;

private:
    parampage::Table m_own;
};
