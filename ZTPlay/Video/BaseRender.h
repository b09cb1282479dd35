// What every renderer shares, whatever it draws with: picture size, OSD
// texts, per-frame draw callbacks, digital zoom, proportion mode and the
// overlay pictures decoded from PNG.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "zt_frame.h"
#include "zt_render_types.h"

// The play instance's own capture hook handed to every renderer.
typedef void (*ZTPlayCaptureHook)(__ZT_PICTURE_S__* picture, std::vector<_CAPTURE_PICTURE_INFO_*>* requests, void* user);

#define ZT_OVERLAY_PICTURE_SLOTS 24 // handles 1..23; slot 0 is never used

// Proportion modes of RenderActualProportion.
enum {
    ZT_PROPORTION_FULL_WINDOW = 0,
    ZT_PROPORTION_PICTURE = 1,
    ZT_PROPORTION_4_3 = 2,
    ZT_PROPORTION_16_9 = 3
};

class CBaseRender {
public:
    CBaseRender(void* view, bool fisheye, ZTPlayCaptureHook capture_callback, void* user);
    virtual ~CBaseRender();
    CBaseRender(const CBaseRender&) = delete;
    CBaseRender& operator=(const CBaseRender&) = delete;

    // `rendered` tells whether the picture reached the view.
    virtual int Update(__ZT_PICTURE_S__* picture, bool& rendered, std::vector<_CAPTURE_PICTURE_INFO_*>* requests);
    // A picture that Update gets later, handed over on the decoding thread
    // right after it was made; `epoch` changes when the pictures held so
    // far were thrown away. A renderer may do its scaling now; nothing by default.
    virtual void Prepare(const __ZT_PICTURE_S__* picture, uint32_t epoch) { (void)picture, (void)epoch; }
    virtual int FishSetMode(ztFISHEYE_COMB_TYPE_E mode);
    virtual int FishControl(_FISH_CONTROL_REQ_S_* request);
    virtual int SetColor(const zt_color* color);
    virtual int DrawLine(const zt_rect* lines, int count);
    virtual int DrawRect(const zt_rect* rects, int count);
    virtual int DrawSolidRect(const zt_rect* rects, int count, float alpha);
    virtual int DrawHollowCircle(const zt_rect* rects, int count);
    virtual int DrawText(const char* text, const zt_rect* rect);
    // Returns the picture handle 1..23, or -1 (no free slot, no memory, not a PNG).
    virtual int UploadPictureFromMemory(const char* png, int length);
    virtual int DeletePicture(int handle);
    virtual int DrawPicture(int handle, const zt_rect* rect, float alpha);
    virtual int SetRenderStatus(int status);
    // Called (from another thread) when the view lost its pixels or changed
    // size and the shown picture should be drawn again; see ZtGlSurface.
    // Nothing for a renderer whose view never loses what it shows.
    virtual void SetRedrawHook(void (*hook)(void* user), void* user) { (void)hook, (void)user; }

    int SetOsdString(int index, const __osd_info_t& osd);
    int RemoveOsdstring(int index);
    int GetAllOsdstring(__osd_info_t* entries, bool* used);
    int RegisterDrawFun(ZTPlayDrawFun fn, void* user, void* view);
    int AdjustViewArea(int left, int right, int top, int bottom);
    int RenderActualProportion(int mode);
    int SetRenderEffect(int effect);
    int RegisterBeforeRenderCallback(ZTPlayBeforeRenderCallback cb, void* user);
    int RegisterSdkwrapperDrawCallback(ZTPlaySdkwrapperDrawCallback cb, void* user);
    int SetZoomCallback(const ZTPlayZoomCallbackParam& param);

    // Shown part of the picture and the target rectangle in `window`.
    void GetPicRectAndBltRect(RECT& pic, RECT& blt, RECT& window);

    void SetPicSize(int width, int height)
    {
        m_nPicWidth = width;
        m_nPicHeight = height;
    }
    void GetPicSize(int& width, int& height) const
    {
        width = m_nPicWidth;
        height = m_nPicHeight;
    }
    int GetProportionMode() const { return m_nProportion; }
    int GetViewAreaChangeCount() const { return m_nViewAreaChanges; }
    bool IsZoomed() const { return m_bZoomed; }
    void GetViewArea(int& left, int& top, int& right, int& bottom) const
    {
        left = m_nAreaLeft;
        top = m_nAreaTop;
        right = m_nAreaRight;
        bottom = m_nAreaBottom;
    }
    bool IsFisheye() const { return m_bFisheye; }
    void GetDrawFun(ZTPlayDrawFun& fn, void*& user) const
    {
        fn = m_pDrawFun;
        user = m_pDrawFunUser;
    }
    void* GetView() const { return m_pView; }
    void CallSdkwrapperDraw()
    {
        if (m_pSdkwrapperDraw)
            m_pSdkwrapperDraw(nullptr, m_pSdkwrapperDrawUser);
    }
    // The decoded overlay picture of a handle, or null.
    // Held by the caller while it draws: a delete meanwhile frees it after.
    std::shared_ptr<const __ZT_DEC_FRAME_S__> GetOverlayPicture(int handle) const;

    // Carries the overlay state over to a renderer that replaces this one:
    // OSD texts, draw function, before-render and SDK-wrapper callbacks,
    // proportion mode and the overlay pictures (which move, not copy).
    void MoveOverlayStateTo(CBaseRender& to);

protected:
    struct OverlayPicture {
        std::unique_ptr<char[]> png;
        int length = 0;
        std::shared_ptr<unsigned char> picture; // block starting with a __ZT_DEC_FRAME_S__
    };

    void* m_pView;
    // The OSD entries are set from the client's threads and read by views
    // that draw on the main thread.
    mutable std::mutex m_osdMutex;
    int m_nPicWidth = 0;
    int m_nPicHeight = 0;
    RECT m_reserved{};
    int m_nReserved = 4;
    bool m_bOsdUsed[ZT_OSD_MAX] = {};
    __osd_info_t m_osd[ZT_OSD_MAX] = {};
    ZTPlayDrawFun m_pDrawFun = nullptr;
    void* m_pDrawFunUser = nullptr;
    bool m_bZoomed = false;
    int m_nViewAreaChanges = 0;
    int m_nAreaLeft = 0;
    int m_nAreaTop = 0;
    int m_nAreaRight = 0;
    int m_nAreaBottom = 0;
    int m_nProportion = 0;
    bool m_bProportionSet = false;
    int m_nRenderEffect = 0;
    bool m_bFisheye;
    bool m_bReserved = false;
    ZTPlayBeforeRenderCallback m_pBeforeRender = nullptr;
    void* m_pBeforeRenderUser = nullptr;
    ZTPlaySdkwrapperDrawCallback m_pSdkwrapperDraw = nullptr;
    void* m_pSdkwrapperDrawUser = nullptr;
    // Uploaded and deleted from the client's threads, drawn on a stream's.
    mutable std::mutex m_pictureMutex;
    OverlayPicture m_pictures[ZT_OVERLAY_PICTURE_SLOTS];
    ZTPlayZoomCallbackParam m_zoom{};
    ZTPlayCaptureHook m_pCaptureCallback;
    void* m_pCaptureUser;
};

// Limits of one overlay draw call: the view's vertex array holds 256 floats.
enum { ZT_OVERLAY_MAX_LINES = 64, ZT_OVERLAY_MAX_RECTS = 32 };

// Hands `count` items to `draw` in pieces of at most `per_call`, so no
// call can overrun the view's vertex array. A negative count or a null
// list is refused with -1; otherwise the first failing piece's result.
template <class Draw> int zt_draw_in_pieces(const zt_rect* items, int count, int per_call, Draw draw)
{
    if (count < 0 || (count > 0 && !items))
        return -1;
    if (count == 0)
        return draw(items, 0);
    for (int done = 0; done < count; done += per_call) {
        int n = count - done < per_call ? count - done : per_call;
        int rc = draw(items + done, n);
        if (rc != 0)
            return rc;
    }
    return 0;
}
