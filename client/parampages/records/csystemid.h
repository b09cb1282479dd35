// The device's system id, page 558; current values only.
#pragma once

#include "cstructpage.h"

class CSystemID : public parampage::CStructPage {
public:
    CSystemID();
    std::string QueryAll(bool defaults) override { (void)defaults; return CStructPage::QueryAll(false); }
};
