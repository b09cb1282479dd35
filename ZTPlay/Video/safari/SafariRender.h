// The renderer of every application type but the desktop client: plain
// video with OSD texts, or the fisheye dewarping view. No overlay drawing:
// the drawing primitives and overlay pictures are the render base's.
#pragma once

#include "Video/BaseRender.h"

class AppleRenderImplView;
class FishEyeAppleRenderImplView;

class CSafariRender : public CBaseRender {
public:
    CSafariRender(void* view, bool fisheye, ZTPlayCaptureHook capture_callback, void* user);
    ~CSafariRender() override;

    int Update(__ZT_PICTURE_S__* picture, bool& rendered, std::vector<_CAPTURE_PICTURE_INFO_*>* requests) override;
    int FishSetMode(ztFISHEYE_COMB_TYPE_E mode) override;
    int FishControl(_FISH_CONTROL_REQ_S_* request) override;
    int WindowInZoomStatus() { return 0; }

    // The snapshot writer of the renderers; `rgb` holds B, G, R pixels.
    static bool SaveImageWithoutLock(const __ZT_DEC_FRAME_S__* picture, const _CAPTURE_CALLBACK_PARAM_& request,
                                     unsigned char* rgb);
    // Converts the picture and writes it: the form callers without their
    // own pixel buffer use.
    static bool SaveImage(const __ZT_DEC_FRAME_S__* picture, const _CAPTURE_CALLBACK_PARAM_& request);

    // The view drawing for this renderer: one of the two, or none when no
    // fisheye view could be made.
    AppleRenderImplView* GetPlainView() const { return m_pPlainView; }
    FishEyeAppleRenderImplView* GetFishView() const { return m_pFishView; }

private:
    AppleRenderImplView* m_pPlainView = nullptr;
    FishEyeAppleRenderImplView* m_pFishView = nullptr;
};
