// Placeholder until the EGL implementation lands: keeps CAppleRender linking.
#include "Video/apple/MacRenderImplView.h"

struct MacRenderImplView::Impl {
    MacRenderViewHost* host = nullptr;
    int width = 0, height = 0;
};

MacRenderImplView::MacRenderImplView() : impl_(new Impl) {}
MacRenderImplView::~MacRenderImplView() = default;
MacRenderImplView* MacRenderImplView::initParent(void*, MacRenderViewHost* render)
{
    auto* v = new MacRenderImplView;
    v->impl_->host = render;
    return v;
}
void MacRenderImplView::reshape() {}
void MacRenderImplView::lockFocus() {}
void MacRenderImplView::prepareOpenGL() {}
void MacRenderImplView::clearGLContext() {}
void MacRenderImplView::ensureGLContext() {}
void MacRenderImplView::drawRect() {}
int MacRenderImplView::Update(const __ZT_DEC_FRAME_S__*) { return 0; }
int MacRenderImplView::FishSetMode(int mode) { return mode == 41 ? 0 : -1; }
int MacRenderImplView::FishControl(_FISH_CONTROL_REQ_S_*) { return -1; }
int MacRenderImplView::WindowInZoomStatus() { return 0; }
int MacRenderImplView::SetColor(const zt_color*) { return 0; }
int MacRenderImplView::DrawLine(const zt_rect*, int) { return 0; }
int MacRenderImplView::DrawRect(const zt_rect*, int) { return 0; }
int MacRenderImplView::DrawSolidRect(const zt_rect*, int, float) { return 0; }
int MacRenderImplView::DrawPicture(int, const zt_rect*, float) { return -1; }
int MacRenderImplView::DrawHollowCircle(const zt_rect*, int) { return -1; }
int MacRenderImplView::DrawText(const char*, const zt_rect*) { return -1; }
int MacRenderImplView::UploadPictureFromMemory(const char*, int) { return 0; }
int MacRenderImplView::DeletePicture(int) { return 0; }
void MacRenderImplView::SetFrameSize(int w, int h) { impl_->width = w; impl_->height = h; }
bool MacRenderImplView::IsWindowed() const { return false; }
unsigned long MacRenderImplView::NativeWindow() const { return 0; }
void MacRenderImplView::EnableReadBack(bool) {}
bool MacRenderImplView::ReadLastFrame(std::vector<uint8_t>&, int&, int&) { return false; }
