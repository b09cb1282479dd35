/*
 * Keeps the state that a drawing backend needs around the pictures themselves: OSD entries, client
 * callbacks, the zoom area, the proportion mode and uploaded overlay pictures. The drawing calls
 * here only refuse with -1, so a backend overrides those it supports, and it asks
 * GetPicRectAndBltRect which part of the picture goes where. OSD entries and overlay pictures each
 * have a mutex of their own; the other fields are set without a lock. When one renderer replaces
 * another, MoveOverlayStateTo must run before the old one is destroyed.
 */
#include "Video/BaseRender.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "Video/zt_png.h"

CBaseRender::CBaseRender(void* view, bool fisheye, ZTPlayCaptureHook capture_callback, void* user)
    : m_pView(view), m_bFisheye(fisheye), m_pCaptureCallback(capture_callback), m_pCaptureUser(user)
{
}

CBaseRender::~CBaseRender()
{
    // Virtual calls in a destructor no longer reach a derived class, so the call names this class
    // outright.
    for (int h = 1; h < ZT_OVERLAY_PICTURE_SLOTS; ++h)
        CBaseRender::DeletePicture(h);
}

int CBaseRender::Update(__ZT_PICTURE_S__*, bool& rendered, std::vector<_CAPTURE_PICTURE_INFO_*>*)
{
    // Cleared even on refusal, so the caller never reads a stale flag.
    rendered = false;
    return -1;
}
int CBaseRender::FishSetMode(ztFISHEYE_COMB_TYPE_E) { return -1; }
int CBaseRender::FishControl(_FISH_CONTROL_REQ_S_*) { return -1; }
int CBaseRender::SetColor(const zt_color*) { return -1; }
int CBaseRender::DrawLine(const zt_rect*, int) { return -1; }
int CBaseRender::DrawRect(const zt_rect*, int) { return -1; }
int CBaseRender::DrawSolidRect(const zt_rect*, int, float) { return -1; }
int CBaseRender::DrawHollowCircle(const zt_rect*, int) { return -1; }
int CBaseRender::DrawText(const char*, const zt_rect*) { return -1; }
int CBaseRender::DrawPicture(int, const zt_rect*, float) { return -1; }
// Reports success, unlike the drawing calls, so a renderer with no use for a status does not look
// as if it failed.
int CBaseRender::SetRenderStatus(int) { return 0; }

int CBaseRender::SetOsdString(int index, const __osd_info_t& osd)
{
    if (index < 0 || index >= ZT_OSD_MAX)
        return -1;
    std::lock_guard<std::mutex> lock(m_osdMutex);
    m_osd[index] = osd;
    // Texts from callers need not be terminated.
    m_osd[index].font_name[sizeof m_osd[index].font_name - 1] = 0;
    m_osd[index].text[sizeof m_osd[index].text - 1] = 0;
    m_bOsdUsed[index] = true;
    return 0;
}

int CBaseRender::RemoveOsdstring(int index)
{
    if (index < 0 || index >= ZT_OSD_MAX)
        return -1;
    std::lock_guard<std::mutex> lock(m_osdMutex);
    // Only the flag is dropped. The old text stays in m_osd and GetAllOsdstring still copies it,
    // so readers have to check the flag.
    m_bOsdUsed[index] = false;
    return 0;
}

int CBaseRender::GetAllOsdstring(__osd_info_t* entries, bool* used)
{
    // Copies whole arrays, so each non-null target needs room for ZT_OSD_MAX entries. One lock
    // covers both copies, which keeps texts and flags consistent.
    std::lock_guard<std::mutex> lock(m_osdMutex);
    if (entries)
        std::memcpy(entries, m_osd, sizeof m_osd);
    if (used)
        std::memcpy(used, m_bOsdUsed, sizeof m_bOsdUsed);
    return 0;
}

int CBaseRender::RegisterDrawFun(ZTPlayDrawFun fn, void* user, void* view)
{
    // A null view means this renderer's own. Any other view is refused and the function registered
    // before stays.
    if (view && view != m_pView)
        return -1;
    m_pDrawFun = fn;
    m_pDrawFunUser = user;
    return 0;
}

int CBaseRender::AdjustViewArea(int left, int right, int top, int bottom)
{
    // The edges are stored unchecked and GetPicRectAndBltRect sorts out unusable ones. Note the
    // order left, right, top, bottom; GetViewArea returns left, top, right, bottom.
    m_nAreaLeft = left;
    m_nAreaRight = right;
    m_nAreaTop = top;
    m_nAreaBottom = bottom;
    // Only the size counts, not the position: for a 1920x1080 picture, an area of 960x540 is
    // zoomed and one of 1920x1080 is not.
    m_bZoomed = (right - left != m_nPicWidth) || (bottom - top != m_nPicHeight);
    ++m_nViewAreaChanges;
    return 0;
}

int CBaseRender::RenderActualProportion(int mode)
{
    m_nProportion = mode;
    m_bProportionSet = true;
    return 0;
}

int CBaseRender::SetRenderEffect(int effect)
{
    m_nRenderEffect = effect;
    return 0;
}

int CBaseRender::RegisterBeforeRenderCallback(ZTPlayBeforeRenderCallback cb, void* user)
{
    m_pBeforeRender = cb;
    m_pBeforeRenderUser = user;
    return 0;
}

int CBaseRender::RegisterSdkwrapperDrawCallback(ZTPlaySdkwrapperDrawCallback cb, void* user)
{
    m_pSdkwrapperDraw = cb;
    m_pSdkwrapperDrawUser = user;
    return 0;
}

int CBaseRender::SetZoomCallback(const ZTPlayZoomCallbackParam& param)
{
    m_zoom = param;
    return 0;
}

namespace {
// Centres an extent `drawn` in [first, second): the surplus is halved with
// truncation toward zero.
void centre(int32_t& first, int32_t& second, int64_t extent, int64_t drawn)
{
    // Extent 1000 with 750 drawn moves both edges in by 125. An odd surplus leaves one pixel more
    // than asked: extent 100 with 95 drawn gives 2..98, which is 96.
    int64_t half = (extent - drawn) / 2;
    first = static_cast<int32_t>(first + half);
    second = static_cast<int32_t>(second - half);
}
} // namespace

void CBaseRender::GetPicRectAndBltRect(RECT& pic, RECT& blt, RECT& window)
{
    // The proportion tests below multiply two extents, so they are done in 64 bits.
    const int64_t width = m_nPicWidth, height = m_nPicHeight;
    pic = RECT{0, 0, m_nPicWidth, m_nPicHeight};
    // Each edge is judged alone, and one outside the picture falls back to the picture's edge.
    // Right is compared with the left already settled: on a width of 1920, left 960 and right 500
    // give 960..1920.
    if (m_bZoomed) {
        if (m_nAreaLeft > 0 && m_nAreaLeft < width)
            pic.left = m_nAreaLeft;
        if (m_nAreaRight > pic.left && m_nAreaRight < width)
            pic.right = m_nAreaRight;
        if (m_nAreaTop > 0 && m_nAreaTop < height)
            pic.top = m_nAreaTop;
        if (m_nAreaBottom > pic.top && m_nAreaBottom < height)
            pic.bottom = m_nAreaBottom;
    }
    const int64_t vw = int64_t(pic.right) - pic.left, vh = int64_t(pic.bottom) - pic.top;

    blt = window;
    const int64_t W = int64_t(window.right) - window.left, H = int64_t(window.bottom) - window.top;
    switch (m_nProportion) {
    case ZT_PROPORTION_PICTURE:
        if (vw <= 0 || vh <= 0)
            break; // no picture yet: nothing to keep the proportion of
        // Cross-multiplying compares the two proportions without rounding. A 1920x1080 picture in
        // an 800x600 window gives 1152000 > 864000, so the height becomes 1080 * 800 / 1920 = 450
        // and the target runs from 75 to 525.
        if (vw * H > vh * W)
            centre(blt.top, blt.bottom, H, vh * W / vw);
        else
            centre(blt.left, blt.right, W, vw * H / vh);
        break;
    case ZT_PROPORTION_4_3:
        // An 800x800 window is too tall for 4:3, so the height shrinks to 600, from 100 to 700.
        if (H * 4 > W * 3)
            centre(blt.top, blt.bottom, H, W * 3 / 4);
        else
            centre(blt.left, blt.right, W, H * 4 / 3);
        break;
    case ZT_PROPORTION_16_9:
        if (H * 16 > W * 9)
            centre(blt.top, blt.bottom, H, W * 9 / 16);
        else
            centre(blt.left, blt.right, W, H * 16 / 9);
        break;
    // Full window and unknown modes stretch over the whole window.
    default:
        break;
    }
}

int CBaseRender::UploadPictureFromMemory(const char* png, int length)
{
    if (!png || length <= 0)
        return -1;
    std::unique_ptr<char[]> copy(new (std::nothrow) char[length]);
    if (!copy)
        return -1;
    std::memcpy(copy.get(), png, length);
    // Bytes that do not decode still take the slot: the handle is the
    // client's to delete, and drawing it fails.
    std::shared_ptr<unsigned char> picture(zt_png::read_from_memory(png, length, int(sizeof(__ZT_DEC_FRAME_S__))),
                                           std::default_delete<unsigned char[]>());
    // Copying and decoding are done by now, so a drawing thread waits only for the slot search.
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    for (int h = 1; h < ZT_OVERLAY_PICTURE_SLOTS; ++h) {
        OverlayPicture& slot = m_pictures[h];
        // The PNG copy marks a slot as taken, since the decoded picture may be null.
        if (!slot.png) {
            slot.png = std::move(copy);
            slot.length = length;
            slot.picture = std::move(picture);
            return h;
        }
    }
    return -1;
}

int CBaseRender::DeletePicture(int handle)
{
    // Unknown handles and empty slots count as deleted, so a repeated delete also returns 0.
    if (handle < 1 || handle >= ZT_OVERLAY_PICTURE_SLOTS)
        return 0;
    OverlayPicture gone;
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        // The slot is emptied under the lock, but its memory is freed when `gone` leaves scope,
        // after the lock is released.
        std::swap(gone, m_pictures[handle]);
    }
    // A drawing still holding the picture frees it when it ends.
    return 0;
}

std::shared_ptr<const __ZT_DEC_FRAME_S__> CBaseRender::GetOverlayPicture(int handle) const
{
    if (handle < 1 || handle >= ZT_OVERLAY_PICTURE_SLOTS)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    const std::shared_ptr<unsigned char>& block = m_pictures[handle].picture;
    if (!block)
        return nullptr;
    // The result points at the frame header yet shares ownership of the whole block, so the pixels
    // live as long as the caller holds it.
    return std::shared_ptr<const __ZT_DEC_FRAME_S__>(block, reinterpret_cast<const __ZT_DEC_FRAME_S__*>(block.get()));
}

void CBaseRender::MoveOverlayStateTo(CBaseRender& to)
{
    {
        // Takes both mutexes together without risk of deadlock, whichever order another thread
        // uses.
        std::scoped_lock lock(m_osdMutex, to.m_osdMutex);
        std::memcpy(to.m_osd, m_osd, sizeof m_osd);
        std::memcpy(to.m_bOsdUsed, m_bOsdUsed, sizeof m_bOsdUsed);
    }
    to.m_pDrawFun = m_pDrawFun;
    to.m_pDrawFunUser = m_pDrawFunUser;
    to.m_pBeforeRender = m_pBeforeRender;
    to.m_pBeforeRenderUser = m_pBeforeRenderUser;
    to.m_nProportion = m_nProportion;
    to.m_bProportionSet = m_bProportionSet;
    to.m_pSdkwrapperDraw = m_pSdkwrapperDraw;
    to.m_pSdkwrapperDrawUser = m_pSdkwrapperDrawUser;
    std::scoped_lock lock(m_pictureMutex, to.m_pictureMutex);
    for (int h = 1; h < ZT_OVERLAY_PICTURE_SLOTS; ++h) {
        // Pictures keep their slot numbers, so handles the client already holds work with the new
        // renderer.
        to.m_pictures[h] = std::move(m_pictures[h]);
        // Moving leaves the plain `length` behind, so the old slot is reset as a whole.
        m_pictures[h] = OverlayPicture();
    }
}
