// Image-control modes (parameter type 587, ZTNetNew_CameraSet_t, 104 bytes):
// IR cut filter, backlight compensation, wide dynamic range, white balance.
#pragma once

#include "params/CZTParamBase.h"

class CZTParamImageControl : public CZTParamBase {
public:
    static constexpr uint32_t kRecordSize = 104;
    bool QueryParam(const ZTNetQueryParamParam* param) override;
    bool SetParam(const ZTNetSetParamParam* param) override;
};
