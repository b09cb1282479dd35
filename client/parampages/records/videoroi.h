// Regions of interest, page 591: one 208-byte record per stream (main, sub,
// third) with eight regions each; the answer is {"data": [...]}.
#pragma once

#include "crecordpage.h"

class VideoRoi : public parampage::CRecordPage {
public:
    VideoRoi();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string data) override;
};
