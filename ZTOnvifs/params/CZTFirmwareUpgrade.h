// Starts a firmware upgrade (parameter type 331) and reports where to
// upload (280-byte record). The upload itself is not part of this SDK.
#pragma once

#include "params/CZTParamBase.h"

class CZTFirmwareUpgrade : public CZTParamBase {
public:
    static constexpr uint32_t kRecordSize = 280;
    bool QueryParam(const ZTNetQueryParamParam* param) override;
    // Milliseconds of an xs:duration ("PT5S", "P1DT2H", "PT0.5S"); -1 when
    // it cannot be read.
    static int64_t duration_ms(const std::string& text);
};
