#include "params/CZTParamImageControl.h"

#include "params/param_call.h"
#include "soapImagingBindingProxy.h"

namespace {
enum : std::size_t { kIrCut = 8, kBacklight = 14, kWdr = 18, kWhiteBalance = 21 };
const char* const kIr[] = {"ON", "OFF", "AUTO"};
const char* const kOffOn[] = {"OFF", "ON"};
const char* const kWb[] = {"AUTO", "MANUAL"};

template <std::size_t N>
int index_of(const char* const (&names)[N], const std::string& text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i])
            return static_cast<int>(i);
    return -1;
}
} // namespace

bool CZTParamImageControl::QueryParam(const ZTNetQueryParamParam* param)
{
    param_client<ImagingBindingProxy> img(*this);
    img.hand_over(20);
    _timg__GetImagingSettings req;
    req.VideoSourceToken = video_source_token();
    _timg__GetImagingSettingsResponse resp;
    if (img->GetImagingSettings(m_url.c_str(), nullptr, &req, resp) != SOAP_OK)
        return false;
    uint8_t rec[kRecordSize] = {0};
    put_u32(rec, 0, kRecordSize);
    if (const tt__ImagingSettings20* s = resp.ImagingSettings) {
        int v;
        if (s->IrCutFilter && (v = index_of(kIr, *s->IrCutFilter)) >= 0)
            rec[kIrCut] = static_cast<uint8_t>(v);
        if (s->BacklightCompensation && (v = index_of(kOffOn, s->BacklightCompensation->Mode)) >= 0)
            rec[kBacklight] = static_cast<uint8_t>(v);
        if (s->WideDynamicRange && (v = index_of(kOffOn, s->WideDynamicRange->Mode)) >= 0)
            rec[kWdr] = static_cast<uint8_t>(v);
        if (s->WhiteBalance && (v = index_of(kWb, s->WhiteBalance->Mode)) >= 0)
            rec[kWhiteBalance] = static_cast<uint8_t>(v);
    }
    deliver_list(param, rec);
    return true;
}

bool CZTParamImageControl::SetParam(const ZTNetSetParamParam* param)
{
    if (!param || !param->list || param->list_count == 0)
        return false;
    const uint8_t* rec = static_cast<const uint8_t*>(param->list);
    param_client<ImagingBindingProxy> img(*this);
    img.hand_over(20);
    _timg__GetImagingSettings greq;
    greq.VideoSourceToken = video_source_token();
    _timg__GetImagingSettingsResponse gresp;
    if (img->GetImagingSettings(m_url.c_str(), nullptr, &greq, gresp) != SOAP_OK || !gresp.ImagingSettings)
        return false;
    tt__ImagingSettings20* s = gresp.ImagingSettings;
    // Backlight compensation and wide dynamic range exclude each other.
    unsigned backlight = rec[kWdr] == 1 ? 0 : rec[kBacklight];
    if (s->BacklightCompensation && backlight < 2)
        s->BacklightCompensation->Mode = kOffOn[backlight];
    if (s->IrCutFilter && rec[kIrCut] < 3)
        *s->IrCutFilter = kIr[rec[kIrCut]];
    if (s->WhiteBalance && rec[kWhiteBalance] < 2)
        s->WhiteBalance->Mode = kWb[rec[kWhiteBalance]];
    if (s->WideDynamicRange && rec[kWdr] < 2)
        s->WideDynamicRange->Mode = kOffOn[rec[kWdr]];
    param_client<ImagingBindingProxy> set(*this);
    _timg__SetImagingSettings sreq;
    sreq.VideoSourceToken = video_source_token();
    sreq.ImagingSettings = s;
    bool persist = false;
    sreq.ForcePersistence = &persist;
    _timg__SetImagingSettingsResponse sresp;
    return set->SetImagingSettings(m_url.c_str(), nullptr, &sreq, sresp) == SOAP_OK;
}
