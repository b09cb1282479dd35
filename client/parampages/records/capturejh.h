// The snapshot schedule, page 599: per channel one byte per half hour of
// seven days with a bit for each trigger. A save rebuilds every cell from
// the five kinds (the bits no kind owns are cleared); "PageBit" says whether
// the channel offers timed snapshots and is never sent back.
#pragma once

#include "crecordpage.h"

class CaptureJh : public parampage::CRecordPage {
public:
    CaptureJh();
    std::string QueryOne(int) override { return "err"; }

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
