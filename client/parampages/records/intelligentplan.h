// The smart-recording and AI alarm schedules, page 522: kept by the device
// inside the record schedule (parameter 520) with a cache of this page's
// own. Which cells carry the smart recording depends on the device: bit 0 of
// the word cells, or bit 3 of the byte cells on hybrid recorders of the
// older interfaces; IP cameras have no AI schedules here.
#pragma once

#include "crecordpage.h"

class IntelligentPlan : public parampage::CRecordPage {
public:
    IntelligentPlan();
    std::string QueryOne(int) override { return "err"; }

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;

private:
    bool smartInBytes() const;
    bool hasAi() const { return m_dev.deviceKind != 4; }
};
