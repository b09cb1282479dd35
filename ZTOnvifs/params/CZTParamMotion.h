// Cell motion detection (parameter type 516, 440-byte record) through the
// analytics rule engine: the cell mask and the sensitivity.
#pragma once

#include "params/CZTParamBase.h"

// The motion mapper's working state.
struct t_Motion_alarm_s {
    uint8_t mask[256];
    uint8_t d1, d2;
    int sensitivity; // device value 0..100
};

class CZTParamMotion : public CZTParamBase {
public:
    static constexpr uint32_t kRecordSize = 440;
    bool QueryParamEx(const ZTNetQueryParamParamEx* param) override;
    bool SetParam(const ZTNetSetParamParam* param) override;
    static int level_of(int sensitivity);
    static int sensitivity_of(int level);
};
