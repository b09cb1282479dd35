// Reads the device clock; no parameter type leads to it.
#pragma once

#include "params/CZTParamBase.h"

class CZTParamGeneral : public CZTParamBase {
public:
    bool QueryParamEx(const ZTNetQueryParamParamEx* param) override;
};
