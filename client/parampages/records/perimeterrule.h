// Line crossing (page 566) and perimeter zones (page 703): one 424-byte
// record per channel, the same on both pages; only the page id differs.
#pragma once

#include "crecordpage.h"

class PerimeterRule : public parampage::CRecordPage {
public:
    explicit PerimeterRule(int type);
};
