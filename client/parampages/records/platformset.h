// Access to the maker's own platform, page 529: address, port, transport and
// the device's id there; current values only.
#pragma once

#include "cstructpage.h"

class PlatformSet : public parampage::CStructPage {
public:
    PlatformSet();
    std::string QueryAll(bool defaults) override { (void)defaults; return CStructPage::QueryAll(false); }
};
