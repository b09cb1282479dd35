// Object left and object lost, page 568: one 432-byte record per channel
// with four quadrilateral rule areas.
#pragma once

#include "crecordpage.h"

class GoodsLostLegacy : public parampage::CRecordPage {
public:
    GoodsLostLegacy();
};
