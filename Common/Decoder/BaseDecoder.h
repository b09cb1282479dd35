// The decoder object behind a play instance's decode wrapper.
#pragma once

#include <vector>

#include "zt_frame.h"

enum _DECODER_TYPE_ {
    DECODER_TYPE_FFMPEG = 1,
};

class CBaseDecoder {
public:
    explicit CBaseDecoder(bool hardware_allowed) : m_bHardwareAllowed(hardware_allowed) {}
    virtual ~CBaseDecoder() = default;

    // 0 a picture is in `out`, -3 accepted without a picture, -1 failure,
    // -2 resource shortage.
    virtual int DecodeFrame(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out) = 0;
    virtual int DecodeFrame(__ZT_FRAME_S__* frame, std::vector<__ZT_PICTURE_S__*> pictures) = 0;
    virtual int DecodeFrameAU(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out) { return DecodeFrame(frame, out); }
    virtual int Init(__ZT_FRAME_S__* frame) = 0;
    virtual int UnInit() = 0;

    _DECODER_TYPE_ GetDecoderType() const { return m_eDecoderType; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // With hand-over on, a picture's planes belong to the decoder frame put
    // in its hDecFrame (freed with ZTFreeAVFrame) instead of the decoder.
    void SetHandOverFrame(bool on) { m_bHandOverFrame = on; }

protected:
    _DECODER_TYPE_ m_eDecoderType = DECODER_TYPE_FFMPEG;
    bool m_bHardwareAllowed;
    bool m_bInit = false;
    bool m_bHandOverFrame = false;
    // Hardware paths this platform never takes.
    bool m_bHardware = false;
    bool m_bHardwareActive = false;
    bool m_bSoftwareFallback = true;
    bool m_bFirstPictureLogged = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrameRate = 0;
    int m_nChannel = -1;
};
