#include "params/CZTParamColor.h"

#include "params/param_call.h"
#include "soapImagingBindingProxy.h"

namespace {
enum : std::size_t { kBrightness = 9, kContrast = 10, kSaturation = 11, kSharpness = 13 };

struct Maxima {
    float brightness = 0, saturation = 0, contrast = 0, sharpness = 0;
};

Maxima read_maxima(param_client<ImagingBindingProxy>& img, const std::string& url, const std::string& token)
{
    Maxima m;
    _timg__GetOptions req;
    req.VideoSourceToken = token;
    _timg__GetOptionsResponse resp;
    if (img->GetOptions(url.c_str(), nullptr, &req, resp) == SOAP_OK && resp.ImagingOptions) {
        const tt__ImagingOptions20& o = *resp.ImagingOptions;
        m.brightness = o.Brightness ? o.Brightness->Max : 0;
        m.saturation = o.ColorSaturation ? o.ColorSaturation->Max : 0;
        m.contrast = o.Contrast ? o.Contrast->Max : 0;
        m.sharpness = o.Sharpness ? o.Sharpness->Max : 0;
    }
    return m;
}

// A maximum the device did not give is never divided by.
void put_percent(uint8_t* rec, std::size_t off, const float* value, float max)
{
    if (value && max > 0)
        rec[off] = static_cast<uint8_t>(static_cast<int>(*value * 100 / max));
}

void set_value(float*& field, float* storage, uint8_t percent, float max)
{
    if (max <= 0)
        return;
    *storage = percent * max / 100;
    field = storage;
}
} // namespace

bool CZTParamColor::QueryParam(const ZTNetQueryParamParam* param)
{
    param_client<ImagingBindingProxy> opt(*this);
    Maxima m = read_maxima(opt, m_url, video_source_token());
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
        put_percent(rec, kBrightness, s->Brightness, m.brightness);
        put_percent(rec, kContrast, s->Contrast, m.contrast);
        put_percent(rec, kSaturation, s->ColorSaturation, m.saturation);
        put_percent(rec, kSharpness, s->Sharpness, m.sharpness);
    }
    deliver_list(param, rec);
    return true;
}

bool CZTParamColor::SetParam(const ZTNetSetParamParam* param)
{
    if (!param || !param->list || param->list_count == 0)
        return false;
    const uint8_t* rec = static_cast<const uint8_t*>(param->list);
    param_client<ImagingBindingProxy> opt(*this);
    Maxima m = read_maxima(opt, m_url, video_source_token());
    param_client<ImagingBindingProxy> img(*this);
    img.hand_over(20);
    _timg__GetImagingSettings greq;
    greq.VideoSourceToken = video_source_token();
    _timg__GetImagingSettingsResponse gresp;
    if (img->GetImagingSettings(m_url.c_str(), nullptr, &greq, gresp) != SOAP_OK || !gresp.ImagingSettings)
        return false;
    tt__ImagingSettings20* s = gresp.ImagingSettings;
    float b, c, sat, sh;
    set_value(s->Brightness, &b, rec[kBrightness], m.brightness);
    set_value(s->ColorSaturation, &sat, rec[kSaturation], m.saturation);
    set_value(s->Contrast, &c, rec[kContrast], m.contrast);
    set_value(s->Sharpness, &sh, rec[kSharpness], m.sharpness);
    param_client<ImagingBindingProxy> set(*this);
    _timg__SetImagingSettings sreq;
    sreq.VideoSourceToken = video_source_token();
    sreq.ImagingSettings = s;
    bool persist = false;
    sreq.ForcePersistence = &persist;
    _timg__SetImagingSettingsResponse sresp;
    return set->SetImagingSettings(m_url.c_str(), nullptr, &sreq, sresp) == SOAP_OK;
}
