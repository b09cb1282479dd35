// Record schedules of recorders, page 520: per channel a 2268-byte record
// with byte cells (normal, motion, alarm, PIR) and word cells (intelligent)
// of seven days, the sub-stream hour masks and, where the channel offers it,
// the smart schedule. A save rewrites only these kinds' bits; the others
// (smart and analysis marks) stay as the device sent them.
#pragma once

#include "crecordpage.h"

#include <map>

class RecPlan : public parampage::CRecordPage {
public:
    static constexpr int kSize = 2268;

    RecPlan();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    void forgetDevice(const void* key) override;

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;

private:
    // Whether the device's last query met a channel with the smart schedule.
    std::map<const void*, bool> m_smart;
};
