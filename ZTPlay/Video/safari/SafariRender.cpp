/*
 * Passes renderer calls to the single view chosen at construction, plain or fisheye, and writes
 * snapshots without involving either view. The view pointers are set once and owned here until
 * destruction. With no view at all, the calls answer -1.
 */
#include "Video/safari/SafariRender.h"

#include "Video/safari/AppleRenderImplView.h"
#include "Video/safari/FishEyeAppleRenderImplView.h"
#include "Video/zt_snapshot.h"

CSafariRender::CSafariRender(void* view, bool fisheye, ZTPlayCaptureHook capture_callback, void* user)
    : CBaseRender(view, fisheye, capture_callback, user)
{
    // This can yield null, so the methods below test both pointers before use.
    if (fisheye)
        m_pFishView = FishEyeAppleRenderImplView::initParent(view, this);
    else
        m_pPlainView = AppleRenderImplView::initParent(view, this);
}

CSafariRender::~CSafariRender()
{
    delete m_pPlainView;
    delete m_pFishView;
}

int CSafariRender::Update(__ZT_PICTURE_S__* picture, bool& rendered, std::vector<_CAPTURE_PICTURE_INFO_*>*)
{
    rendered = false;
    if (!picture)
        return -1;
    int rc = -1;
    if (m_pPlainView) {
        rc = m_pPlainView->Update(&picture->Dec); // the view keeps the picture size
    } else if (m_pFishView) {
        SetPicSize(int(picture->Dec.Width), int(picture->Dec.Height));
        rc = m_pFishView->Update(&picture->Dec);
    }
    // Any result but 0 counts as not rendered, including the initial -1 when there is no view.
    rendered = rc == 0;
    return rc;
}

int CSafariRender::FishSetMode(ztFISHEYE_COMB_TYPE_E mode)
{
    if (m_pFishView)
        return m_pFishView->FishSetMode(int(mode));
    return m_pPlainView ? m_pPlainView->FishSetMode(int(mode)) : -1;
}

int CSafariRender::FishControl(_FISH_CONTROL_REQ_S_* request)
{
    if (m_pFishView)
        return m_pFishView->FishControl(request);
    return m_pPlainView ? m_pPlainView->FishControl(request) : -1;
}

bool CSafariRender::SaveImageWithoutLock(const __ZT_DEC_FRAME_S__* picture, const _CAPTURE_CALLBACK_PARAM_& request,
                                         unsigned char* rgb)
{
    return zt_save_image(picture, request, rgb);
}

// The converted pixels live in a local buffer, which lasts until the writer returns. A failed
// conversion writes nothing.
bool CSafariRender::SaveImage(const __ZT_DEC_FRAME_S__* picture, const _CAPTURE_CALLBACK_PARAM_& request)
{
    std::vector<uint8_t> bgr;
    if (!zt_i420_to_bgr(picture, bgr))
        return false;
    return zt_save_image(picture, request, bgr.data());
}
