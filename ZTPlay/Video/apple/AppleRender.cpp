/*
 * Passes pictures, fisheye requests and overlay calls down to the view, which does the drawing.
 * During a pass the view asks back through MacRenderViewHost for the target rectangle, the zoomed
 * area and the overlay pictures, which the base class holds. A picture given to Prepare may be
 * scaled ahead; the Update of that same picture then finds it by its id.
 */
#include "Video/apple/AppleRender.h"

#include "Video/zt_snapshot.h"

CAppleRender::CAppleRender(void* view, bool fisheye, ZTPlayCaptureHook capture_callback, void* user,
                           MacRenderImplView::Draw draw)
    : CBaseRender(view, fisheye, capture_callback, user)
{
    m_pImplView = MacRenderImplView::initParent(view, this, draw);
}

CAppleRender::~CAppleRender()
{
    // The view removes its child window from the client's window itself;
    // with X11 that is safe from any thread holding the view's own display.
    delete m_pImplView;
}

namespace {

// Distinct for each queued picture: a repeat of the shown one is free.
uint64_t picture_id(const __ZT_FRAME_S__& head)
{
    // Bit 0 is forced on because the view reads 0 as no id and would then never prepare the
    // picture or recognise a repeat. FrameNo 5 with Pts and Time 0 gives 0x500000001. Update and
    // Prepare must build the id alike, or a picture scaled ahead is never matched.
    return ((uint64_t(uint32_t(head.FrameNo)) << 32) ^ head.Pts ^ (head.Time * 0x9e3779b97f4a7c15ull)) | 1;
}

} // namespace

int CAppleRender::Update(__ZT_PICTURE_S__* picture, bool& rendered, std::vector<_CAPTURE_PICTURE_INFO_*>*)
{
    rendered = false;
    if (!m_pImplView || !picture)
        return -1;
    int rc = m_pImplView->Update(&picture->Dec, picture_id(picture->Head));
    // The view also returns 0 while hidden, so true does not prove that pixels reached the window.
    rendered = rc == 0;
    return rc;
}

void CAppleRender::Prepare(const __ZT_PICTURE_S__* picture, uint32_t epoch)
{
    if (m_pImplView && picture)
        m_pImplView->Prepare(&picture->Dec, picture_id(picture->Head), epoch);
}

void CAppleRender::SetRedrawHook(void (*hook)(void*), void* user)
{
    if (m_pImplView)
        m_pImplView->SetRedrawHook(hook, user);
}

int CAppleRender::FishSetMode(ztFISHEYE_COMB_TYPE_E mode)
{
    // A layout moves a raster view to GL; if no context can be made this returns -1 and the mode
    // stays as it was.
    return m_pImplView ? m_pImplView->FishSetMode(mode) : -1;
}

int CAppleRender::FishControl(_FISH_CONTROL_REQ_S_* request)
{
    return m_pImplView ? m_pImplView->FishControl(request) : -1;
}

int CAppleRender::SetColor(const zt_color* color)
{
    if (!color)
        return -1;
    return m_pImplView ? m_pImplView->SetColor(color) : -1;
}

// The view's vertex array holds 64 lines or 32 rectangles: longer lists go
// to it in pieces instead of running past its end.
int CAppleRender::DrawLine(const zt_rect* lines, int count)
{
    if (!m_pImplView)
        return -1;
    return zt_draw_in_pieces(lines, count, ZT_OVERLAY_MAX_LINES,
                             [this](const zt_rect* p, int n) { return m_pImplView->DrawLine(p, n); });
}

int CAppleRender::DrawRect(const zt_rect* rects, int count)
{
    if (!m_pImplView)
        return -1;
    // A rectangle takes eight floats of the vertex array and a line four, hence half the limit.
    return zt_draw_in_pieces(rects, count, ZT_OVERLAY_MAX_RECTS,
                             [this](const zt_rect* p, int n) { return m_pImplView->DrawRect(p, n); });
}

int CAppleRender::DrawSolidRect(const zt_rect* rects, int count, float alpha)
{
    if (!m_pImplView)
        return -1;
    return zt_draw_in_pieces(rects, count, ZT_OVERLAY_MAX_RECTS,
                             [this, alpha](const zt_rect* p, int n) { return m_pImplView->DrawSolidRect(p, n, alpha); });
}

int CAppleRender::DrawHollowCircle(const zt_rect* rects, int count)
{
    return m_pImplView ? m_pImplView->DrawHollowCircle(rects, count) : -1;
}

int CAppleRender::DrawText(const char* text, const zt_rect* rect)
{
    return m_pImplView ? m_pImplView->DrawText(text, rect) : -1;
}

int CAppleRender::UploadPictureFromMemory(const char* png, int length)
{
    int handle = CBaseRender::UploadPictureFromMemory(png, length);
    if (handle < 0)
        return handle;
    // The view keeps no copy; it fetches the picture by handle through OverlayPicture when
    // drawing.
    if (m_pImplView)
        m_pImplView->UploadPictureFromMemory(png, length);
    return handle;
}

int CAppleRender::DeletePicture(int handle)
{
    int rc = CBaseRender::DeletePicture(handle);
    // Marks the slot's texture stale, so a later picture under the same handle is uploaded instead
    // of the old one being shown.
    if (rc == 0 && m_pImplView)
        return m_pImplView->DeletePicture(handle);
    return rc;
}

int CAppleRender::DrawPicture(int handle, const zt_rect* rect, float alpha)
{
    if (!rect || handle < 1 || handle >= ZT_OVERLAY_PICTURE_SLOTS)
        return -1;
    return m_pImplView ? m_pImplView->DrawPicture(handle, rect, alpha) : -1;
}

int CAppleRender::WindowInZoomStatus() { return m_pImplView ? m_pImplView->WindowInZoomStatus() : -1; }

void CAppleRender::TargetRect(int view_width, int view_height, int& left, int& top, int& right, int& bottom)
{
    RECT pic, blt, window{0, 0, view_width, view_height};
    GetPicRectAndBltRect(pic, blt, window);
    left = blt.left;
    top = blt.top;
    right = blt.right;
    bottom = blt.bottom;
}

bool CAppleRender::ViewArea(int& left, int& top, int& right, int& bottom)
{
    // Edges are in picture pixels, and the view ignores them unless this returns true. For
    // 1920x1080, the area 0, 0, 960, 540 makes its GL path scale by 2 and shift by 1 and -1,
    // filling the target with the top left quarter.
    GetViewArea(left, top, right, bottom);
    return IsZoomed();
}

bool CAppleRender::SaveImageWithoutLock(const __ZT_DEC_FRAME_S__* picture, const _CAPTURE_CALLBACK_PARAM_& request,
                                        unsigned char* rgb)
{
    return zt_save_image(picture, request, rgb);
}
