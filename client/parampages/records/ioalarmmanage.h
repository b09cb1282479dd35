// Alarm sensor names and arming, page 818: one 1056-byte record per device.
#pragma once

#include "crecordpage.h"

class IOAlarmManage : public parampage::CRecordPage {
public:
    IOAlarmManage();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string data) override;
};
