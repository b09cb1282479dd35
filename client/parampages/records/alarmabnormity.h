// Device abnormity alarms, page 517: six records of 128 bytes for the whole
// device, the first and third event kinds presented in swapped order.
#pragma once

#include "crecordpage.h"

class AlarmAbnormity : public parampage::CRecordPage {
public:
    AlarmAbnormity();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string data) override;

protected:
    void StructToJson(int i) override;

private:
};
