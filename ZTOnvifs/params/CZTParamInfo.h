// Device information (parameter type 502, 620-byte record)
#pragma once

#include "params/CZTParamBase.h"

class CZTParamInfo : public CZTParamBase {
public:
    static constexpr uint32_t kRecordSize = 620;
    bool QueryParam(const ZTNetQueryParamParam* param) override;
};
