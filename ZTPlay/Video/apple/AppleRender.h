// The desktop client's renderer: draws through the OpenGL view with the
// overlay primitives and overlay pictures.
#pragma once

#include "Video/BaseRender.h"
#include "Video/apple/MacRenderImplView.h"

// Two roles in one object: the renderer its owner calls, and the host its view calls back. The
// view makes the host calls with its non-recursive lock held, so the overrides below must not call
// view methods that take that lock, such as FishSetMode or SetRedrawHook; that would deadlock. The
// view's overlay draw methods take no lock and may be called then.
class CAppleRender : public CBaseRender, public MacRenderViewHost {
public:
    CAppleRender(void* view, bool fisheye, ZTPlayCaptureHook capture_callback, void* user,
                 MacRenderImplView::Draw draw = MacRenderImplView::Draw::Preferred);
    ~CAppleRender() override;

    int Update(__ZT_PICTURE_S__* picture, bool& rendered, std::vector<_CAPTURE_PICTURE_INFO_*>* requests) override;
    void Prepare(const __ZT_PICTURE_S__* picture, uint32_t epoch) override;
    int FishSetMode(ztFISHEYE_COMB_TYPE_E mode) override;
    int FishControl(_FISH_CONTROL_REQ_S_* request) override;
    int SetColor(const zt_color* color) override;
    int DrawLine(const zt_rect* lines, int count) override;
    int DrawRect(const zt_rect* rects, int count) override;
    int DrawSolidRect(const zt_rect* rects, int count, float alpha) override;
    int DrawHollowCircle(const zt_rect* rects, int count) override;
    int DrawText(const char* text, const zt_rect* rect) override;
    int UploadPictureFromMemory(const char* png, int length) override;
    int DeletePicture(int handle) override;
    int DrawPicture(int handle, const zt_rect* rect, float alpha) override;
    int WindowInZoomStatus();
    void SetRedrawHook(void (*hook)(void* user), void* user) override;

    // See CBaseRender; the snapshot writer of the renderers (B, G, R pixels).
    static bool SaveImageWithoutLock(const __ZT_DEC_FRAME_S__* picture, const _CAPTURE_CALLBACK_PARAM_& request,
                                     unsigned char* rgb);

    MacRenderImplView* GetImplView() const { return m_pImplView; }

    // MacRenderViewHost
    void SetPictureSize(int width, int height) override { SetPicSize(width, height); }
    // The GL pass recomputes its viewport when this value changes; the view uses -1 to force that,
    // so -1 must not be a real mode.
    int ProportionMode() override { return GetProportionMode(); }
    void TargetRect(int view_width, int view_height, int& left, int& top, int& right, int& bottom) override;
    // The GL pass reads a new area only when this count differs from the last one or the picture
    // size changed.
    int ViewAreaChangeCount() override { return GetViewAreaChangeCount(); }
    bool ViewArea(int& left, int& top, int& right, int& bottom) override;
    // The qualified name is needed: without it this override would call itself without end.
    void CallSdkwrapperDraw() override { CBaseRender::CallSdkwrapperDraw(); }
    // The shared pointer keeps the pixels alive while the view draws them, even if the handle is
    // deleted meanwhile.
    std::shared_ptr<const __ZT_DEC_FRAME_S__> OverlayPicture(int handle) override { return GetOverlayPicture(handle); }

private:
    MacRenderImplView* m_pImplView = nullptr;
};
