// Fisheye settings, page 711: one 80-byte record for the whole device.
#pragma once

#include "crecordpage.h"

class FishEye : public parampage::CRecordPage {
public:
    FishEye();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string data) override;
};
