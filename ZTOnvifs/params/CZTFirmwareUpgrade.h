// Firmware upgrade (parameter type 331), 280-byte record. Opening the page
// (a query) must not put the camera into upgrade mode: the query answers
// without contacting the device; only a set sends StartFirmwareUpgrade and
// writes where to upload into the set's record. The upload itself is not
// part of this SDK.
#pragma once

#include "params/CZTParamBase.h"

class CZTFirmwareUpgrade : public CZTParamBase {
public:
    static constexpr uint32_t kRecordSize = 280;
    bool QueryParam(const ZTNetQueryParamParam* param) override;
    bool SetParam(const ZTNetSetParamParam* param) override;
    // Milliseconds of an xs:duration ("PT5S", "P1DT2H", "PT0.5S"); -1 when
    // it cannot be read.
    static int64_t duration_ms(const std::string& text);
};
