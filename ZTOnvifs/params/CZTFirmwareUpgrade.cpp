#include "params/CZTFirmwareUpgrade.h"

#include "params/param_call.h"
#include "soapDeviceBindingProxy.h"

#include <cstdlib>

int64_t CZTFirmwareUpgrade::duration_ms(const std::string& text)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        return -1;
    if (i >= text.size() || text[i] != 'P')
        return -1;
    ++i;
    bool inTime = false, any = false;
    double ms = 0;
    while (i < text.size()) {
        if (text[i] == 'T') {
            inTime = true;
            ++i;
            continue;
        }
        char* end = nullptr;
        double v = std::strtod(text.c_str() + i, &end);
        if (end == text.c_str() + i || !*end)
            return -1;
        char unit = *end;
        i = static_cast<std::size_t>(end - text.c_str()) + 1;
        any = true;
        if (!inTime && unit == 'Y')
            ms += v * 365 * 86400000.0;
        else if (!inTime && unit == 'M')
            ms += v * 30 * 86400000.0;
        else if (!inTime && unit == 'D')
            ms += v * 86400000.0;
        else if (inTime && unit == 'H')
            ms += v * 3600000.0;
        else if (inTime && unit == 'M')
            ms += v * 60000.0;
        else if (inTime && unit == 'S')
            ms += v * 1000.0;
        else
            return -1;
    }
    return any ? static_cast<int64_t>(ms + 0.5) : -1;
}

bool CZTFirmwareUpgrade::QueryParam(const ZTNetQueryParamParam* param)
{
    // No upgrade started: no delay, no down time, no upload address.
    uint8_t rec[kRecordSize] = {0};
    put_u32(rec, 0, kRecordSize);
    deliver_list(param, rec);
    return true;
}

bool CZTFirmwareUpgrade::SetParam(const ZTNetSetParamParam* param)
{
    if (!param)
        return false;
    param_client<DeviceBindingProxy> dev(*this);
    _tds__StartFirmwareUpgrade req;
    _tds__StartFirmwareUpgradeResponse resp;
    if (dev->StartFirmwareUpgrade(m_url.c_str(), nullptr, &req, resp) != SOAP_OK)
        return false;
    uint8_t rec[kRecordSize] = {0};
    put_u32(rec, 0, kRecordSize);
    int64_t delay = duration_ms(resp.UploadDelay), down = duration_ms(resp.ExpectedDownTime);
    uint64_t d = delay < 0 ? 0 : static_cast<uint64_t>(delay), e = down < 0 ? 0 : static_cast<uint64_t>(down);
    std::memcpy(rec + 8, &d, 8);
    std::memcpy(rec + 16, &e, 8);
    put_text(rec, 24, 255, resp.UploadUri);
    // The caller's record, when it is a whole one, learns where to upload.
    if (param->record && get_u32(static_cast<const uint8_t*>(param->record), 0) >= kRecordSize)
        std::memcpy(param->record, rec, kRecordSize);
    return true;
}
