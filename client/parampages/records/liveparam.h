// Live-view controls, page 715: one 64-byte record per channel (overlay,
// flood light, siren, flash, red-blue light). The live page's buttons use the
// one-channel operations on a single-channel record of their own.
#pragma once

#include "crecordpage.h"

class LiveParam : public parampage::CRecordPage {
public:
    LiveParam();
    std::string QueryAll(bool) override { return "err"; }
    std::string QueryAll(std::string data) override;
    std::string QueryOne(int channel) override;
    int SaveAll(std::string) override { return 1; }
    int SaveOne(int channel, std::string data) override;
    void forgetDevice(const void* key) override;

private:
    std::map<const void*, parampage::Record> m_single;
};
