// One per play instance: turns one compressed video frame at a time into a
// decoded picture description, choosing and replacing the decoder as the
// stream's codec or picture size changes, and dropping predicted frames
// after a gap until a key frame decodes.
#pragma once

#include <cstddef>
#include <vector>

#include "zt_frame.h"
#include "zt_render_types.h"

class CBaseDecoder;

class VideoDecodeWrapper {
public:
    VideoDecodeWrapper();
    ~VideoDecodeWrapper();
    VideoDecodeWrapper(const VideoDecodeWrapper&) = delete;
    VideoDecodeWrapper& operator=(const VideoDecodeWrapper&) = delete;

    // 0 picture in `out`; -3 accepted, no picture yet; -1 refused or failed;
    // -2 resource shortage. `full` selects DecodeFrame (true) or DecodeFrameAU.
    // The planes point into the decoder (or the callback buffer) and stay
    // valid until the next call or reset.
    int DecodeVideoFrame(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out, bool full);

    // Forget the decoder and the gap state (the play instance's decode reset).
    void ResetDecodeState();

    void SetHardwareDecode(bool allowed) { m_bHardware = allowed; }
    bool GetHardwareDecode() const { return m_bHardware; }
    void SetPlayWnd(void* view) { m_pView = view; }
    // Decoded pictures come with their decoder frame in hDecFrame, which the
    // caller then owns, so the planes outlive the next decode without a copy.
    void SetHandOverFrame(bool on) { m_bHandOverFrame = on; }
    void RegisterManyCallbacks(const ZTPlayManyCallbacks* callbacks);

    // Codec class: numbers 9 and 10 share the decoders of 2 and 8.
    static int CodecClass(unsigned codec_number);

private:
    int DecodeByCallback(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out);

    CBaseDecoder* m_pDecoder = nullptr;
    bool m_bWaitKeyFrame = true;
    int m_nLastFrameNo = 0;
    int m_nCodecClass = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    void* m_pCallbackUser = nullptr;
    ZTPlayVideoDecodeCallback m_pVideoDecodeCallback = nullptr;
    bool m_bHardware = true;
    bool m_bHandOverFrame = false;
    void* m_pView = nullptr;
    unsigned char* m_pCallbackPicture = nullptr;
    size_t m_nCallbackPictureSize = 0;
};
