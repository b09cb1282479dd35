// Soft factory defaults (parameter type 521).
#pragma once

#include "params/CZTParamBase.h"

class CZTParamLoadDefault : public CZTParamBase {
public:
    bool SetParam(const ZTNetSetParamParam* param) override;
};
