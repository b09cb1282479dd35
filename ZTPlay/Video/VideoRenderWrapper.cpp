/*
 * Takes each decoded picture to one of three ends: the client's render callback, the client's
 * picture callback as a BMP, or a platform renderer owned here. The renderer is replaced when a
 * new window is set or, outside the desktop type, when the view changes between plain and fisheye.
 * The requested fisheye mode is kept apart from the one shown, and Update brings them together as
 * pictures arrive. One mutex covers the use and replacement of the renderer, while client picture
 * callbacks run outside it. Capture and redraw hooks must be set before SetPlayWnd, because a
 * renderer receives them when it is created.
 */
#include "Video/VideoRenderWrapper.h"

#include <cstring>
#include <new>

#include <libyuv/convert_argb.h>

#include "Video/apple/AppleRender.h"
#include "Video/safari/SafariRender.h"

VideoRenderWrapper::VideoRenderWrapper(int app_type) : m_nAppType(app_type) {}

VideoRenderWrapper::~VideoRenderWrapper()
{
    delete m_pRender;
    delete[] m_pBmp;
}

// Returns null when memory runs out, and both callers check for it. The desktop renderer is always
// built as non-fisheye; the other kind is built for one of the two, which is why FishSetMode may
// have to swap it.
CBaseRender* VideoRenderWrapper::CreateRender(void* view, bool fisheye_view)
{
    CBaseRender* render;
    if (m_nAppType == ZT_APP_TYPE_DESKTOP)
        render = new (std::nothrow) CAppleRender(view, false, m_pCaptureHook, m_pCaptureUser);
    else
        render = new (std::nothrow) CSafariRender(view, fisheye_view, m_pCaptureHook, m_pCaptureUser);
    if (render && m_pRedrawHook)
        render->SetRedrawHook(m_pRedrawHook, m_pRedrawUser);
    return render;
}

int VideoRenderWrapper::SetPlayWnd(void* view, const ZTPlayWndExParam* options)
{
    if (options)
        m_bOptionFlag = options->reserved0 == 0;
    m_pView = view;
    if (!view)
        return 0; // pictures go to the callbacks only
    std::lock_guard<std::mutex> lock(m_mutex);
    CBaseRender* render = CreateRender(view, m_nReqFishMode != ZT_FISHEYE_COMB_NONE);
    // The new renderer is made before the old one is touched, so a failure here leaves the old one
    // in place.
    if (!render)
        return -1;
    // A second window replaces the renderer; the overlays move with it.
    if (m_pRender) {
        // Has to come before the delete, since the old renderer owns the overlay pictures.
        m_pRender->MoveOverlayStateTo(*render);
        delete m_pRender;
    }
    m_pRender = render;
    // A new renderer shows no layout yet: the next picture gives it the
    // requested one.
    m_nCurFishMode = ZT_FISHEYE_COMB_NONE;
    return 0;
}

void VideoRenderWrapper::SetCaptureHook(ZTPlayCaptureHook hook, void* user)
{
    m_pCaptureHook = hook;
    m_pCaptureUser = user;
}

void VideoRenderWrapper::SetRedrawHook(void (*hook)(void*), void* user)
{
    m_pRedrawHook = hook;
    m_pRedrawUser = user;
}

void VideoRenderWrapper::SetMessageCallback(ZTPlayMessageCallback cb, void* user)
{
    m_pMessageCallback = cb;
    m_pMessageUser = user;
}

void VideoRenderWrapper::RegisterPictureCallback(ZTPlayPictureCallback cb, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pPictureCallback = cb;
    m_pPictureUser = user;
}

void VideoRenderWrapper::RegisterManyCallbacks(const ZTPlayManyCallbacks* callbacks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null list removes the render callback, and pictures take the normal path again.
    m_pCallbackUser = callbacks ? callbacks->user : nullptr;
    m_pRenderCallback = callbacks ? callbacks->video_render : nullptr;
}

namespace {
// BMP fields such as the one at offset 2 are not aligned for their size, so they are copied
// bytewise. The bytes keep the host's order, which matches BMP on a little-endian machine.
void put16(unsigned char* p, uint16_t v) { std::memcpy(p, &v, 2); }
void put32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }
} // namespace

// Calls the callback exactly once on every path, with an empty info when no BMP could be made. The
// buffer is reused for the next picture, so a client that wants the data later must copy it before
// returning.
void VideoRenderWrapper::DeliverBmp(__ZT_PICTURE_S__* picture, ZTPlayPictureCallback callback, void* user)
{
    PICTURE_RENDER_INFO info{};
    const __ZT_DEC_FRAME_S__& d = picture->Dec;
    const size_t w = d.Width, h = d.Height;
    // Room is reckoned at 4 bytes a pixel though 3 are written: 1920x1080 reserves 8294454 bytes
    // and uses 6220854.
    const size_t need = w * h * 4 + 54;
    if (w == 0 || h == 0 || w > 32768 || h > 32768 || !d.pY || !d.pU || !d.pV) {
        callback(&info, user);
        return;
    }
    // The buffer only grows. After a failed allocation the size is 0, so the next picture tries
    // again.
    if (m_nBmpSize < need) {
        delete[] m_pBmp;
        m_pBmp = new (std::nothrow) unsigned char[need];
        m_nBmpSize = m_pBmp ? need : 0;
        if (!m_pBmp) {
            callback(&info, user);
            return;
        }
    }
    unsigned char* bmp = m_pBmp;
    const uint32_t image = static_cast<uint32_t>(w * h * 3);
    // Header fields not written below, such as the compression type, must read as 0.
    std::memset(bmp, 0, 54);
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(bmp + 2, image + 54);
    put32(bmp + 10, 54);
    put32(bmp + 14, 40);
    put32(bmp + 18, static_cast<uint32_t>(w));
    put32(bmp + 22, static_cast<uint32_t>(-static_cast<int32_t>(h))); // top-down rows
    put16(bmp + 26, 1);
    put16(bmp + 28, 24);
    put32(bmp + 34, image);
    // RGB24 is B, G, R in memory: the BMP pixel order.
    if (libyuv::I420ToRGB24(d.pY, int(d.PitchY), d.pU, int(d.PitchUV), d.pV, int(d.PitchUV), bmp + 54, int(w * 3),
                            int(w), int(h)) == 0) {
        info.data = bmp;
        info.length = static_cast<int32_t>(image + 54);
        info.time = picture->Head.Time;
    }
    callback(&info, user);
}

int VideoRenderWrapper::Update(__ZT_PICTURE_S__* picture, std::vector<_CAPTURE_PICTURE_INFO_*>* requests)
{
    // Update owns the requests, and this guard deletes them on every return. A callee that wants
    // to keep one has to take it out of the vector.
    struct FreeRequests {
        std::vector<_CAPTURE_PICTURE_INFO_*>* v;
        ~FreeRequests()
        {
            if (!v)
                return;
            for (auto* r : *v)
                delete r;
            v->clear();
        }
    } free_requests{requests};

    // Callbacks are registered from the client's threads while pictures
    // render on the pool: read them once, under the mutex.
    ZTPlayVideoRenderCallback render_callback;
    void* render_user;
    ZTPlayPictureCallback picture_callback;
    void* picture_user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        render_callback = m_pRenderCallback;
        render_user = m_pCallbackUser;
        picture_callback = m_pPictureCallback;
        picture_user = m_pPictureUser;
    }
    // The callback's result steers the rest: 0 means the picture is dealt with, 1 lets it go on
    // below, anything else ends with -2. The null check comes later, so the callback must expect a
    // null picture.
    if (render_callback) {
        int rc = render_callback(picture, render_user, requests); // the vector, as void*
        if (rc == 0)
            return 0;
        if (rc != 1)
            return -2;
    }
    if (!picture)
        return 0;
    if (picture_callback) {
        // Outside the mutex: the client may call back into the player.
        DeliverBmp(picture, picture_callback, picture_user);
        return 0;
    }

    picture->Dec.Channel = static_cast<uint8_t>(zt_frame_channel(&picture->Head));
    const bool fisheye = (picture->Head.VideoHead.Flags & ZT_VFLAG_FISHEYE) != 0;
    // Sent only when the stream changes kind, not for each picture. The mutex is not held yet, so
    // a handler may call this wrapper without locking it twice.
    if (fisheye != m_bFisheyeStream) {
        m_bFisheyeStream = fisheye;
        if (m_pMessageCallback)
            m_pMessageCallback(fisheye ? ZTPLAY_MSG_FISHEYE_FRAME : ZTPLAY_MSG_NORMAL_FRAME, m_pMessageUser);
    }
    m_bFirstPicture = true;

    // Held until the renderer is done, so SetPlayWnd or FishSetMode cannot delete it in the middle
    // of a picture. Code the renderer calls meanwhile on this thread must not enter a method that
    // takes this mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pRender)
        return 0;
    int mode;
    // The requested mode applies to fisheye pictures only. A plain picture resets the mode shown
    // but leaves the request, which takes effect again with the next fisheye picture.
    if (!fisheye || m_nReqFishMode == ZT_FISHEYE_COMB_NONE)
        mode = m_nAppType == ZT_APP_TYPE_DESKTOP ? int(ZT_FISHEYE_COMB_NONE) : 0;
    else
        mode = m_nReqFishMode;
    if (mode != m_nCurFishMode)
        m_pRender->FishSetMode(static_cast<ztFISHEYE_COMB_TYPE_E>(mode));
    m_nCurFishMode = mode;
    bool rendered = false;
    // The renderer's result and the `rendered` flag stay here; the caller gets 0 either way.
    m_pRender->Update(picture, rendered, requests);
    return 0;
}

void VideoRenderWrapper::Prepare(const __ZT_PICTURE_S__* picture, uint32_t epoch)
{
    if (!picture)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Early work would be wasted when a callback may take the picture, or when a fisheye layout is
    // shown or about to be, so only pictures due for plain drawing go on.
    if (!m_pRender || m_pRenderCallback || m_pPictureCallback || m_nCurFishMode != ZT_FISHEYE_COMB_NONE ||
        ((picture->Head.VideoHead.Flags & ZT_VFLAG_FISHEYE) && m_nReqFishMode != ZT_FISHEYE_COMB_NONE))
        return;
    m_pRender->Prepare(picture, epoch);
}

int VideoRenderWrapper::FishSetMode(int mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The request is recorded, and the renderer is told at once only if a layout is already
    // showing. Otherwise Update applies it when the first fisheye picture arrives.
    if (m_nAppType == ZT_APP_TYPE_DESKTOP || !m_pView) {
        m_nReqFishMode = mode;
        if (m_pRender && m_nCurFishMode != ZT_FISHEYE_COMB_NONE) {
            m_pRender->FishSetMode(static_cast<ztFISHEYE_COMB_TYPE_E>(mode));
            m_nCurFishMode = mode;
        }
        return 0;
    }
    const bool want_fisheye = mode != ZT_FISHEYE_COMB_NONE;
    // The fisheye kind is fixed at construction, so going between plain and fisheye needs another
    // renderer, while a change from one fisheye layout to another keeps it.
    if (!m_pRender || m_pRender->IsFisheye() != want_fisheye) {
        CBaseRender* render = CreateRender(m_pView, want_fisheye);
        // Both modes are still unchanged here, so a failure leaves the old view as it was.
        if (!render)
            return -1;
        if (m_pRender) {
            m_pRender->MoveOverlayStateTo(*render);
            delete m_pRender;
        }
        m_pRender = render;
    }
    m_nReqFishMode = mode;
    m_nCurFishMode = mode;
    m_pRender->FishSetMode(static_cast<ztFISHEYE_COMB_TYPE_E>(mode));
    return 0;
}

int VideoRenderWrapper::FishControl(_FISH_CONTROL_REQ_S_* request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without a fisheye layout on show the request is dropped, and the result is still 0.
    if (m_pRender && m_nCurFishMode != ZT_FISHEYE_COMB_NONE)
        m_pRender->FishControl(request);
    return 0;
}

int VideoRenderWrapper::SetOsdString(int index, const __osd_info_t& osd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With no renderer there is nowhere to keep the text: the call returns 0 and stores nothing.
    // The other forwarding calls below work the same way, though some return -1 instead.
    return m_pRender ? m_pRender->SetOsdString(index, osd) : 0;
}

int VideoRenderWrapper::RemoveOsdstring(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pRender ? m_pRender->RemoveOsdstring(index) : 0;
}

int VideoRenderWrapper::GetAllOsdstring(__osd_info_t* entries, bool* used)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With no renderer the result is 0 but both arrays stay untouched, so callers should
    // initialise them.
    return m_pRender ? m_pRender->GetAllOsdstring(entries, used) : 0;
}

int VideoRenderWrapper::RegisterDrawFun(ZTPlayDrawFun fn, void* user, void* view)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pRender ? m_pRender->RegisterDrawFun(fn, user, view) : 0;
}

int VideoRenderWrapper::AdjustViewArea(int left, int right, int top, int bottom)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pRender ? m_pRender->AdjustViewArea(left, right, top, bottom) : 0;
}

void VideoRenderWrapper::RenderActualProportion(int mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pRender)
        m_pRender->RenderActualProportion(mode);
}

int VideoRenderWrapper::RegisterBeforeRenderCallback(ZTPlayBeforeRenderCallback cb, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pRender ? m_pRender->RegisterBeforeRenderCallback(cb, user) : 0;
}

int VideoRenderWrapper::RegisterSdkwrapperDrawCallback(ZTPlaySdkwrapperDrawCallback cb, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pRender ? m_pRender->RegisterSdkwrapperDrawCallback(cb, user) : -1;
}

int VideoRenderWrapper::SetZoomCallback(const ZTPlayZoomCallbackParam* param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pRender && param)
        m_pRender->SetZoomCallback(*param);
    return 0;
}

int VideoRenderWrapper::UploadPictureFromMemory(const char* png, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Handles start at 1, so -1 cannot be mistaken for one.
    return m_pRender ? m_pRender->UploadPictureFromMemory(png, length) : -1;
}

int VideoRenderWrapper::SetRenderStatus(int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pRender ? m_pRender->SetRenderStatus(status) : 0;
}

int VideoRenderWrapper::GetPlayPicSize(int* width, int* height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With no renderer `width` and `height` keep the caller's values although the result is 0.
    // Either pointer may be null.
    if (m_pRender) {
        int w, h;
        m_pRender->GetPicSize(w, h);
        if (width)
            *width = w;
        if (height)
            *height = h;
    }
    return 0;
}
