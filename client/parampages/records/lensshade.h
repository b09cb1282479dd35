// Lens occlusion, page 592: one 88-byte record per channel. The device has
// no factory defaults for it: a request for them answers the current values.
#pragma once

#include "crecordpage.h"

class LensShade : public parampage::CRecordPage {
public:
    LensShade();
    std::string QueryAll(bool defaults) override;
    using CRecordPage::QueryAll;

protected:
    void StructToJson(int i) override;
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;

private:
};
