// Reboot (parameter type 303).
#pragma once

#include "params/CZTParamBase.h"

class CZTParamMaintain : public CZTParamBase {
public:
    bool SetParam(const ZTNetSetParamParam* param) override;
};
