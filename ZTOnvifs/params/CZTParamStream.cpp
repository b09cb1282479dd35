#include "params/CZTParamStream.h"
#include "comm/onvif_util.h"

#include "params/param_call.h"
#include "soapMediaBindingProxy.h"

#include <cstdio>

const int32_t CZTParamStream::kBitrates[30] = {32,   48,   64,   80,   96,   128,  160,  192,  224,   256,
                                              320,  384,  448,  512,  640,  768,  896,  1024, 1280,  1536,
                                              1792, 2048, 4096, 5120, 6144, 8192, 10240, 12288, 3072, 16384};

namespace {
// Record offsets.
enum : std::size_t {
    kBitRateMode = 8, kCustomBitrate = 10, kBitrateType = 12, kVideoQuality = 13, kNum = 15, kIFrameInterval = 16,
    kFps = 17, kResolutionIndex = 18, kEntries = 20, kEntrySize = 12, kProfileLevel = 119, kUsedEncType = 120,
};
const char* const kProfiles[] = {"Baseline", "Main", "Extended", "High"};

int profile_code(const std::string& name)
{
    for (int i = 0; i < 4; ++i)
        if (name == kProfiles[i])
            return i;
    return -1;
}

void fill_Resolution(const std::vector<tt__VideoResolution*>& resolutions, const tt__IntRange* frameRates,
                     const tt__IntRange* bitrates, std::size_t count, uint8_t* rec, int& filled)
{
    filled = 0;
    for (std::size_t i = 0; i < count && i < resolutions.size() && filled < 8; ++i) {
        if (!resolutions[i])
            continue;
        uint8_t* e = rec + kEntries + kEntrySize * filled;
        put_u16(e, 4, static_cast<unsigned>(resolutions[i]->Width));
        put_u16(e, 6, static_cast<unsigned>(resolutions[i]->Height));
        if (frameRates) {
            put_u8(e, 0, static_cast<unsigned>(frameRates->Min));
            put_u8(e, 1, static_cast<unsigned>(frameRates->Max));
        }
        if (bitrates) {
            int lo = CZTParamStream::bitrate_code(bitrates->Min), hi = CZTParamStream::bitrate_code(bitrates->Max);
            uint32_t mask = 0;
            for (int c = lo; c <= hi; ++c)
                mask |= 1u << c;
            put_u32(e, 8, mask);
        }
        ++filled;
    }
}
} // namespace

int CZTParamStream::bitrate_code(int kbps)
{
    for (int i = 0; i < 30; ++i)
        if (kBitrates[i] == kbps)
            return i;
    return 0;
}

bool CZTParamStream::GetParams(int& width, int& height, int& frameRate)
{
    width = m_width;
    height = m_height;
    frameRate = m_frameRate;
    return m_width > 0 && m_height > 0;
}

bool CZTParamStream::QueryParam(const ZTNetQueryParamParam* param)
{
    if (m_media2)
        return false;
    uint8_t rec[kRecordSize] = {0};
    put_u32(rec, 0, kRecordSize);
    param_client<MediaBindingProxy> media(*this);
    // The preview asks without a record, and may not wait long.
    if (!param)
        zt_onvif::set_soap_timeouts(media.soap(), 5, 5, 5);
    _trt__GetVideoEncoderConfigurationOptions oreq;
    std::string encoder = encoder_token(), profile = profile_token();
    oreq.ConfigurationToken = &encoder;
    oreq.ProfileToken = &profile;
    _trt__GetVideoEncoderConfigurationOptionsResponse oresp;
    if (media->GetVideoEncoderConfigurationOptions(m_url.c_str(), nullptr, &oreq, oresp) != SOAP_OK)
        return false;
    int filled = 0;
    uint8_t level = 0;
    if (oresp.Options && oresp.Options->H264) {
        const tt__H264Options& h = *oresp.Options->H264;
        const tt__IntRange* bitrates = nullptr;
        if (oresp.Options->Extension && oresp.Options->Extension->H264)
            bitrates = oresp.Options->Extension->H264->BitrateRange;
        fill_Resolution(h.ResolutionsAvailable, h.FrameRateRange, bitrates, h.ResolutionsAvailable.size(), rec, filled);
        for (const std::string& p : h.H264ProfilesSupported) {
            int c = profile_code(p);
            if (c >= 0)
                level |= static_cast<uint8_t>(1u << (4 + c));
        }
    }
    put_u8(rec, kNum, static_cast<unsigned>(filled));
    _trt__GetProfiles preq;
    _trt__GetProfilesResponse presp;
    if (media->GetProfiles(m_url.c_str(), nullptr, &preq, presp) != SOAP_OK)
        return false;
    std::size_t index = m_main ? 0 : 1;
    if (presp.Profiles.size() <= index || !presp.Profiles[index])
        return false;
    if (const tt__VideoEncoderConfiguration* e = presp.Profiles[index]->VideoEncoderConfiguration) {
        put_u8(rec, kBitRateMode, 1);
        put_u8(rec, kBitrateType, 1);
        put_u8(rec, kUsedEncType, 1);
        put_u8(rec, kVideoQuality, static_cast<unsigned>(static_cast<int>(e->Quality)));
        if (e->RateControl) {
            put_u8(rec, kFps, static_cast<unsigned>(e->RateControl->FrameRateLimit));
            m_frameRate = e->RateControl->FrameRateLimit;
            put_u16(rec, kCustomBitrate, static_cast<unsigned>(e->RateControl->BitrateLimit));
        }
        if (e->H264) {
            put_u8(rec, kIFrameInterval, static_cast<unsigned>(e->H264->GovLength));
            int c = profile_code(e->H264->H264Profile);
            if (c >= 0)
                level |= static_cast<uint8_t>(c);
        }
        if (e->Resolution) {
            for (int i = 0; i < filled; ++i) {
                const uint8_t* entry = rec + kEntries + kEntrySize * i;
                if (get_u16(entry, 4) == e->Resolution->Width && get_u16(entry, 6) == e->Resolution->Height) {
                    put_u8(rec, kResolutionIndex, static_cast<unsigned>(i));
                    m_width = e->Resolution->Width;
                    m_height = e->Resolution->Height;
                    break;
                }
            }
        }
    }
    put_u8(rec, kProfileLevel, level);
    deliver_list(param, rec);
    return true;
}

bool CZTParamStream::SetParam(const ZTNetSetParamParam* param)
{
    if (m_media2 || !param || !param->list || param->list_count == 0)
        return false;
    uint8_t rec[kRecordSize] = {0};
    const uint8_t* src = static_cast<const uint8_t*>(param->list);
    uint32_t len = get_u32(src, 0);
    std::memcpy(rec, src, len < kRecordSize && len >= 4 ? len : kRecordSize);
    unsigned index = rec[kResolutionIndex];
    // An entry the record does not have: refused before anything is sent.
    if (index >= 8) {
        zt_onvif::log_print(zt::kLogWarning, "stream set: resolution entry %u out of range\n", index);
        return false;
    }
    param_client<MediaBindingProxy> media(*this);
    _trt__GetVideoEncoderConfiguration greq;
    greq.ConfigurationToken = encoder_token();
    _trt__GetVideoEncoderConfigurationResponse gresp;
    if (media->GetVideoEncoderConfiguration(m_url.c_str(), nullptr, &greq, gresp) != SOAP_OK || !gresp.Configuration)
        return false;
    tt__VideoEncoderConfiguration* c = gresp.Configuration;
    if (!c->Resolution || !c->RateControl || (m_main && !c->H264)) {
        zt_onvif::log_print(zt::kLogWarning, "stream set: the device's configuration lacks resolution, rate control or H.264\n");
        return false;
    }
    const uint8_t* entry = rec + kEntries + kEntrySize * index;
    c->Resolution->Width = get_u16(entry, 4);
    c->Resolution->Height = get_u16(entry, 6);
    c->Quality = rec[kVideoQuality];
    c->RateControl->FrameRateLimit = rec[kFps];
    c->RateControl->BitrateLimit = get_u16(rec, kCustomBitrate);
    if (m_main) {
        c->Encoding = "H264";
        c->H264->GovLength = rec[kIFrameInterval];
        unsigned p = rec[kProfileLevel] & 0x0F;
        if (p < 4)
            c->H264->H264Profile = kProfiles[p];
    }
    _trt__SetVideoEncoderConfiguration sreq;
    sreq.Configuration = c;
    sreq.ForcePersistence = true;
    _trt__SetVideoEncoderConfigurationResponse sresp;
    return media->SetVideoEncoderConfiguration(m_url.c_str(), nullptr, &sreq, sresp) == SOAP_OK;
}
