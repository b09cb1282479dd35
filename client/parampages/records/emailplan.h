// E-mail schedules, page 578: per channel a 392-byte record of one byte per
// half hour whose bits are the alarm kinds, and one device-wide record whose
// cells say when device events send e-mail ("Event", in every object). Bit 5
// is answered twice, as "VESKAlarm2" and "Pir", and saved from "Pir"; a save
// rebuilds every cell from the kinds and takes "Event" from the first object.
#pragma once

#include "crecordpage.h"

#include <map>

class EmailPlan : public parampage::CRecordPage {
public:
    static constexpr int kSize = 392, kEventSize = 1924;

    EmailPlan();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override;

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;

private:
    std::map<const void*, parampage::Record> m_events; // the device-wide record per device
};
