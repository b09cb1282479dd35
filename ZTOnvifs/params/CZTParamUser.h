// The session's account on the device and setting users (parameter type
// 505; 65-byte user records). Its query is also the login's users probe.
#pragma once

#include "params/CZTParamBase.h"

class CZTParamUser : public CZTParamBase {
public:
    static constexpr uint32_t kUserSize = 65;
    bool QueryParamEx(const ZTNetQueryParamParamEx* param) override;
    bool SetParam(const ZTNetSetParamParam* param) override;
};
