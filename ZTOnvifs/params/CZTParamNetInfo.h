// Network settings of the first interface (parameter type 511, 280-byte record)
#pragma once

#include "params/CZTParamBase.h"

class CZTParamNetInfo : public CZTParamBase {
public:
    static constexpr uint32_t kRecordSize = 280;
    bool QueryParamEx(const ZTNetQueryParamParamEx* param) override;
    bool SetParam(const ZTNetSetParamParam* param) override;
};
