// Analog inputs of a hybrid recorder, page 597: one 96-byte record per
// channel; only the analog ones are answered, and a save writes only their
// on/off state.
#pragma once

#include "crecordpage.h"

class AnalogCh : public parampage::CRecordPage {
public:
    AnalogCh();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string data) override;
};
