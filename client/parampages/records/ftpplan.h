// FTP upload schedules, page 866: per channel a 456-byte record of one byte
// per half hour, bits 0 to 4 the kinds "Normal" to "Intelligent"; a save
// rewrites only those bits. "PageBit" tells which kinds the device offers.
#pragma once

#include "crecordpage.h"

class FtpPlan : public parampage::CRecordPage {
public:
    FtpPlan();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
