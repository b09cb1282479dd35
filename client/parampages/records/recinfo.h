// The record status, page 702: one 32-byte record per channel, read only; a
// record of no channel (mask 0) answers only its position.
#pragma once

#include "crecordpage.h"

class RecInfo : public parampage::CRecordPage {
public:
    RecInfo();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string) override { return 0; }

protected:
    void StructToJson(int i) override;
};
