// The periodic status report to up to two centres, page 810; current values
// only. The report types the device offers are read only.
#pragma once

#include "cstructpage.h"

class KESROReport : public parampage::CStructPage {
public:
    KESROReport();
    std::string QueryAll(bool defaults) override { (void)defaults; return CStructPage::QueryAll(false); }
};
