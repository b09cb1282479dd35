// Audio settings, page 581: one 24-byte record for the whole device.
#pragma once

#include "crecordpage.h"

class VoiceCtrl : public parampage::CRecordPage {
public:
    VoiceCtrl();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string data) override;
};
