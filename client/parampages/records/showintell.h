// Which analysis functions and upload links each channel uses, page 708:
// read only, always the current values.
#pragma once

#include "crecordpage.h"

class ShowIntell : public parampage::CRecordPage {
public:
    ShowIntell();
    std::string QueryAll(bool) override { return CRecordPage::QueryAll(false); }
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string data) override { return CParamBase::SaveAll(std::move(data)); }
};
