// Channel information, page 701: one 160-byte record per channel, read only
// (a save reaches the base and sends nothing).
#pragma once

#include "crecordpage.h"

class ChnInfo : public parampage::CRecordPage {
public:
    ChnInfo();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string) override { return 1; }

protected:
    void StructToJson(int i) override;
};
