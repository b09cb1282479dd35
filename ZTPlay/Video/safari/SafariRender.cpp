#include "Video/safari/SafariRender.h"

#include "Video/zt_snapshot.h"

CSafariRender::CSafariRender(void* view, bool fisheye, ZTPlayCaptureHook capture_callback, void* user)
    : CBaseRender(view, fisheye, capture_callback, user)
{
}

CSafariRender::~CSafariRender() = default;

int CSafariRender::Update(__ZT_PICTURE_S__* picture, bool& rendered, std::vector<_CAPTURE_PICTURE_INFO_*>*)
{
    rendered = false;
    if (!picture || (!m_pPlainView && !m_pFishView))
        return -1;
    SetPicSize(int(picture->Dec.Width), int(picture->Dec.Height));
    return -1;
}

int CSafariRender::FishSetMode(ztFISHEYE_COMB_TYPE_E) { return m_pFishView ? 0 : -1; }

int CSafariRender::FishControl(_FISH_CONTROL_REQ_S_*) { return m_pFishView ? 0 : -1; }

bool CSafariRender::SaveImageWithoutLock(const __ZT_DEC_FRAME_S__* picture, const _CAPTURE_CALLBACK_PARAM_& request,
                                         unsigned char* rgb)
{
    return zt_save_image(picture, request, rgb);
}

bool CSafariRender::SaveImage(const __ZT_DEC_FRAME_S__* picture, const _CAPTURE_CALLBACK_PARAM_& request)
{
    std::vector<uint8_t> bgr;
    if (!zt_i420_to_bgr(picture, bgr))
        return false;
    return zt_save_image(picture, request, bgr.data());
}
