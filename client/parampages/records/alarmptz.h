// PTZ alarm linkage, page 814: per channel up to 32 rows of PTZ channel and
// preset, with the device's table of which presets exist.
#pragma once

#include "crecordpage.h"

class AlarmPtz : public parampage::CRecordPage {
public:
    AlarmPtz();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    void forgetDevice(const void* key) override;

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;

private:
    std::map<const void*, parampage::Record> m_presets; // the preset table per device
};
