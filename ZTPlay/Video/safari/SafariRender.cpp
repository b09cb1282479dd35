#include "Video/safari/SafariRender.h"

#include "Video/safari/AppleRenderImplView.h"
#include "Video/zt_snapshot.h"

CSafariRender::CSafariRender(void* view, bool fisheye, ZTPlayCaptureHook capture_callback, void* user)
    : CBaseRender(view, fisheye, capture_callback, user)
{
    // The fisheye view is not there yet: a fisheye renderer draws nothing.
    if (!fisheye)
        m_pPlainView = AppleRenderImplView::initParent(view, this);
}

CSafariRender::~CSafariRender()
{
    delete m_pPlainView;
}

int CSafariRender::Update(__ZT_PICTURE_S__* picture, bool& rendered, std::vector<_CAPTURE_PICTURE_INFO_*>*)
{
    rendered = false;
    if (!picture)
        return -1;
    int rc = -1;
    if (m_pPlainView) {
        rc = m_pPlainView->Update(&picture->Dec); // the view keeps the picture size
    } else {
        SetPicSize(int(picture->Dec.Width), int(picture->Dec.Height));
    }
    rendered = rc == 0;
    return rc;
}

int CSafariRender::FishSetMode(ztFISHEYE_COMB_TYPE_E mode)
{
    return m_pPlainView ? m_pPlainView->FishSetMode(int(mode)) : -1;
}

int CSafariRender::FishControl(_FISH_CONTROL_REQ_S_* request)
{
    return m_pPlainView ? m_pPlainView->FishControl(request) : -1;
}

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
