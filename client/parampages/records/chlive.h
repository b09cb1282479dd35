// On-screen texts, page 573: one 1696-byte record per channel with the
// channel names, date and time, indicators, watermark and free-text lines.
#pragma once

#include "crecordpage.h"

class ChLive : public parampage::CRecordPage {
public:
    ChLive();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
