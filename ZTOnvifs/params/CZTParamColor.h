// Colour values in percent of the device's maxima (parameter type 508,
// ZTNet_SoleColorSet_t, 24 bytes): brightness, contrast, saturation,
// sharpness.
#pragma once

#include "params/CZTParamBase.h"

class CZTParamColor : public CZTParamBase {
public:
    static constexpr uint32_t kRecordSize = 24;
    bool QueryParam(const ZTNetQueryParamParam* param) override;
    bool SetParam(const ZTNetSetParamParam* param) override;
};
