#include "Video/apple/MacRenderImplView.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "Video/fisheye/fishEye.h"
#include "Video/fisheye/fish_cpu_view.h"
#include "Video/opengl_common.h"
#include "Video/zt_gl_surface.h"

namespace {

const int kNoDewarping = 41;
const int kPictureSlots = 24; // handles 1..23

} // namespace

struct MacRenderImplView::Impl {
    MacRenderViewHost* base_render_ = nullptr;
    // Stands for the CGL context lock: held for a whole render pass, the
    // overlay calls of the draw callback included.
    std::mutex lock;
    std::unique_ptr<ZtGlSurface> surface;

    zt_texture texture_yuv_;
    zt_shader shader_yuv_;
    zt_texture texture_normal_;
    zt_shader shader_normal_;
    zt_texture texture_rgba_[kPictureSlots];
    zt_shader shader_rgba_;

    void* m_fish_handle = nullptr;
    ztIMAGE_S m_stFishImgIn{};
    ztFISH_OUT_INFO_S m_stFishOutInfo{};
    FishCpuView fish_cpu; // the dewarping on a software GL
    int m_last_fisheye_mode = kNoDewarping;
    int m_current_fisheye_mode = kNoDewarping;
    bool m_fish_eye_init = false;

    int m_frame_width = 0;
    int m_frame_height = 0;
    int last_video_proportion_ = 0;
    int last_clip_picture_ = 0;
    bool init_over_ = false;

    bool gl_prepared = false;
    int yuv_width = 0; // size the plane textures were allocated with
    int yuv_height = 0;
    int viewport_pic_width = 0; // picture size the viewport and zoom were computed for
    int viewport_pic_height = 0;
    // Set when a slot's picture was replaced or deleted: its texture is stale.
    // Atomic because pictures change on the client's thread, outside a pass.
    std::atomic<bool> picture_changed[kPictureSlots];

    zt_read_back read_back;

    Impl()
    {
        zt_texture_init(&texture_yuv_, ZT_TEXTURE_YUV);
        zt_shader_init(&shader_yuv_, ZT_TEXTURE_YUV);
        zt_texture_init(&texture_normal_, ZT_TEXTURE_SOLID);
        zt_shader_init(&shader_normal_, ZT_TEXTURE_SOLID);
        for (int i = 0; i < kPictureSlots; ++i) {
            zt_texture_init(&texture_rgba_[i], ZT_TEXTURE_RGBA);
            picture_changed[i] = false;
        }
        zt_shader_init(&shader_rgba_, ZT_TEXTURE_RGBA);
    }

    // Lock held, context current nowhere. The engine's thread is joined and
    // its GL objects deleted; FollowParent first moves a view whose parent
    // window is gone offscreen, so the context is never made current on a
    // dead window.
    void ReleaseFisheye()
    {
        if (m_fish_handle) {
            bool current = false;
            if (surface && m_fish_eye_init) {
                int w = 0, h = 0;
                surface->FollowParent(w, h);
                current = surface->MakeCurrent();
            }
            fishEyeRealese(&m_fish_handle);
            m_fish_handle = nullptr;
            if (current)
                surface->Release();
        }
        m_current_fisheye_mode = kNoDewarping;
        m_last_fisheye_mode = kNoDewarping;
        m_fish_eye_init = false;
    }

    // Lock held, context current.
    void Reshape(int width, int height)
    {
        m_frame_width = width;
        m_frame_height = height;
        glViewport(0, 0, width, height);
        // The proportion viewport depends on the view size: recompute it at
        // the next picture instead of keeping bars of the old size.
        last_video_proportion_ = -1;
        init_over_ = true;
    }

    void UploadPlane(int unit, GLuint texture, const uint8_t* data, int pitch, int width, int height, bool allocate)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
        if (allocate)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, data);
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, data);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }

    void UpdateViewport(int mode)
    {
        int l = 0, t = 0, r = m_frame_width, b = m_frame_height;
        base_render_->TargetRect(m_frame_width, m_frame_height, l, t, r, b);
        // GL counts rows from the bottom.
        glViewport(l, m_frame_height - b, r - l, b - t);
        last_video_proportion_ = mode;
    }

    void UpdateZoom(int width, int height)
    {
        float* m = texture_yuv_.transform_;
        std::memset(m, 0, 16 * sizeof(float));
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        int l = 0, t = 0, r = 0, b = 0;
        if (base_render_->ViewArea(l, t, r, b) && r > l && b > t && width > 0 && height > 0) {
            float w = float(width), h = float(height);
            float sx = w / float(r - l), sy = h / float(b - t);
            m[0] = sx;
            m[5] = sy;
            m[12] = sx * (w - float(l) - float(r)) / w;
            m[13] = sy * (float(t) + float(b) - h) / h;
        }
        texture_yuv_.transform_changed_ = true;
    }
};

MacRenderImplView::MacRenderImplView() : impl_(new Impl) {}

MacRenderImplView::~MacRenderImplView()
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (impl_->surface)
        impl_->surface->SetExposeHook(nullptr, nullptr);
    impl_->ReleaseFisheye();
    // Destroying the context deletes the programs, buffers, vertex arrays
    // and textures with it; making it current again first would have Mesa
    // look at a window the client may have destroyed already.
    impl_->surface.reset(); // also removes the child window from the client's window
}

MacRenderImplView* MacRenderImplView::initParent(void* parent_view, MacRenderViewHost* render)
{
    auto* v = new MacRenderImplView;
    v->impl_->base_render_ = render;
    v->impl_->surface = ZtGlSurface::Create(reinterpret_cast<unsigned long>(parent_view));
    if (!v->impl_->surface)
        std::fprintf(stderr, "MacRenderImplView: no OpenGL 3.2 core context\n");
    // A child window starts at the parent's size, as a view AppKit just
    // added is reshaped. The viewport follows at the first picture, on the
    // render thread: the caller's thread (the client's main thread) may have
    // a GL context of its own current.
    if (v->IsWindowed())
        v->impl_->init_over_ = true;
    return v;
}

void MacRenderImplView::reshape()
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (!impl_->surface)
        return;
    int w = 0, h = 0;
    impl_->surface->FollowParent(w, h);
    if (!impl_->surface->MakeCurrent())
        return;
    prepareOpenGL();
    impl_->Reshape(w, h);
    impl_->surface->Release();
}

void MacRenderImplView::lockFocus() { ensureGLContext(); }

void MacRenderImplView::prepareOpenGL()
{
    if (impl_->gl_prepared)
        return;
    glDisable(GL_DITHER);
    impl_->gl_prepared = true;
}

void MacRenderImplView::clearGLContext()
{
    // Context current nowhere, view lock held by the caller.
    impl_->ReleaseFisheye();
}

void MacRenderImplView::ensureGLContext()
{
    if (impl_->surface)
        impl_->surface->MakeCurrent();
}

void MacRenderImplView::drawRect() {}

int MacRenderImplView::Update(const __ZT_DEC_FRAME_S__* picture)
{
    Impl& d = *impl_;
    if (!picture || !picture->pY || !picture->pU || !picture->pV || picture->Width == 0 || picture->Height == 0)
        return -1;
    const int w = int(picture->Width), h = int(picture->Height);
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    if (w > 16384 || h > 16384 || int(picture->PitchY) < w || int(picture->PitchUV) < cw)
        return -1;

    std::lock_guard<std::mutex> lock(d.lock);
    if (!d.init_over_)
        return 0;
    if (!d.surface)
        return -1;
    int vw = 0, vh = 0;
    d.surface->FollowParent(vw, vh);
    // A tile on a hidden page: its pixels would be thrown away, and the
    // window's expose when it is shown again brings a redraw.
    if (d.surface->IsHidden() && !d.read_back.on)
        return 0;
    if (!d.surface->MakeCurrent())
        return -1;
    prepareOpenGL();
    if (vw != d.m_frame_width || vh != d.m_frame_height)
        d.Reshape(vw, vh);
    if (vw <= 0 || vh <= 0) { // an offscreen view without a size: nothing to draw into
        d.surface->Release();
        return 0;
    }
    // A layout dewarped on the CPU needs no plane textures, and its pixels
    // cover the whole view.
    const bool cpu_fish = d.m_current_fisheye_mode != kNoDewarping && d.m_fish_handle && d.fish_cpu.Wanted();
    if (!cpu_fish) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    if (!d.texture_yuv_.init_)
        zt_texture_prepare(&d.texture_yuv_);
    auto upload = [&] {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        bool allocate = w != d.yuv_width || h != d.yuv_height;
        d.UploadPlane(0, d.texture_yuv_.textures_[0], picture->pY, int(picture->PitchY), w, h, allocate);
        d.UploadPlane(1, d.texture_yuv_.textures_[1], picture->pU, int(picture->PitchUV), cw, ch, allocate);
        d.UploadPlane(2, d.texture_yuv_.textures_[2], picture->pV, int(picture->PitchUV), cw, ch, allocate);
        d.yuv_width = w;
        d.yuv_height = h;
    };
    if (!cpu_fish)
        upload();

    if (d.m_current_fisheye_mode != kNoDewarping && d.m_fish_handle) {
        // The engine draws the layout from our plane textures into the
        // framebuffer bound now; no draw callback in this path.
        if (!d.m_fish_eye_init) {
            ztFISH_INTRIC_PARA_S para{1.0f, 1.0f, 1.0f, 0.0f, 0};
            fishEyeInit(d.m_fish_handle, &para, d.m_current_fisheye_mode);
            fishEyeSetTextures(d.m_fish_handle, d.texture_yuv_.textures_);
            d.m_fish_eye_init = true;
        }
        if (d.m_current_fisheye_mode != d.m_last_fisheye_mode) {
            fishEyeSetMode(d.m_fish_handle, d.m_current_fisheye_mode);
            d.m_last_fisheye_mode = d.m_current_fisheye_mode;
        }
        fishEyeSetWindowHeight(d.m_fish_handle, d.m_frame_height);
        ztFISH_RENDER_RANGE_S range{0.0f, 0.0f, float(d.m_frame_width), float(d.m_frame_height)};
        if (!cpu_fish || !d.fish_cpu.Draw(d.m_fish_handle, picture, d.m_frame_width, d.m_frame_height)) {
            if (cpu_fish)
                upload();
            fishEyeCorrect(d.m_fish_handle, &d.m_stFishImgIn, &d.m_stFishOutInfo, &range);
        }
        if (d.read_back.on && d.surface->ReadPixels(d.read_back.frame, d.m_frame_width, d.m_frame_height)) {
            d.read_back.width = d.m_frame_width;
            d.read_back.height = d.m_frame_height;
        }
        d.surface->Present();
        d.surface->Release();
        return 0;
    }

    if (d.m_current_fisheye_mode != d.m_last_fisheye_mode) {
        d.shader_yuv_.reset_status_ = true;
        d.shader_normal_.reset_status_ = true;
        d.shader_rgba_.reset_status_ = true;
        glViewport(0, 0, d.m_frame_width, d.m_frame_height);
        d.last_video_proportion_ = -1;
        d.m_last_fisheye_mode = d.m_current_fisheye_mode;
    }
    d.base_render_->SetPictureSize(w, h);
    // Bars and zoom depend on the picture size too: a stream that changes
    // resolution gets them recomputed.
    bool picture_resized = w != d.viewport_pic_width || h != d.viewport_pic_height;
    d.viewport_pic_width = w;
    d.viewport_pic_height = h;
    int mode = d.base_render_->ProportionMode();
    if (mode != d.last_video_proportion_ || picture_resized)
        d.UpdateViewport(mode);
    int clip = d.base_render_->ViewAreaChangeCount();
    if (clip != d.last_clip_picture_ || picture_resized) {
        d.UpdateZoom(w, h);
        d.last_clip_picture_ = clip;
    }
    zt_texture_draw(&d.texture_yuv_, &d.shader_yuv_);
    d.base_render_->CallSdkwrapperDraw();

    if (d.read_back.on && d.surface->ReadPixels(d.read_back.frame, d.m_frame_width, d.m_frame_height)) {
        d.read_back.width = d.m_frame_width;
        d.read_back.height = d.m_frame_height;
    }
    d.surface->Present();
    d.surface->Release();
    return 0;
}

int MacRenderImplView::FishSetMode(int mode)
{
    if (mode < 0 || mode > kNoDewarping)
        return -1;
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (mode != kNoDewarping && !impl_->m_fish_handle) {
        // No GL work yet: the next picture initialises the engine with the
        // context current.
        impl_->m_fish_handle = fishEyeCreate();
        if (!impl_->m_fish_handle)
            return -1;
    }
    impl_->m_current_fisheye_mode = mode;
    return 0;
}

int MacRenderImplView::FishControl(_FISH_CONTROL_REQ_S_* request)
{
    if (!request)
        return -1;
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (!impl_->m_fish_handle)
        return -1;
    return fishEyeUIControl(impl_->m_fish_handle, *request) ? 0 : -1;
}

int MacRenderImplView::WindowInZoomStatus() { return 0; }

int MacRenderImplView::SetColor(const zt_color* color)
{
    if (!color)
        return -1;
    impl_->texture_normal_.r_ = color->r;
    impl_->texture_normal_.g_ = color->g;
    impl_->texture_normal_.b_ = color->b;
    return 0;
}

int MacRenderImplView::DrawLine(const zt_rect* lines, int count)
{
    if (count < 0 || count > ZT_TEXTURE_MAX_FLOATS / 4 || (count > 0 && !lines))
        return -1;
    zt_texture& t = impl_->texture_normal_;
    t.enable_blend_ = false;
    t.mode_ = GL_LINES;
    t.element_count_ = 2 * count;
    t.element_loop_count_ = 1;
    t.point_count_ = count * int(sizeof(zt_rect));
    if (count > 0)
        std::memcpy(t.point_data_, lines, size_t(count) * sizeof(zt_rect));
    t.vertex_changed_ = true;
    if (!t.init_)
        zt_texture_prepare(&t);
    zt_texture_draw(&t, &impl_->shader_normal_);
    return 0;
}

namespace {

// Four corners per rectangle in the order the primitive needs.
void rect_vertices(zt_texture& t, const zt_rect* rects, int count, bool strip)
{
    float* p = t.point_data_;
    for (int i = 0; i < count; ++i) {
        const zt_rect& r = rects[i];
        const float loop[8] = {r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom};
        const float tri[8] = {r.left, r.top, r.right, r.top, r.left, r.bottom, r.right, r.bottom};
        std::memcpy(p, strip ? tri : loop, sizeof loop);
        p += 8;
    }
    t.point_count_ = count * 8 * int(sizeof(float));
    t.element_count_ = 4;
    t.element_loop_count_ = count;
    t.vertex_changed_ = true;
}

} // namespace

int MacRenderImplView::DrawRect(const zt_rect* rects, int count)
{
    if (count < 0 || count > ZT_TEXTURE_MAX_FLOATS / 8 || (count > 0 && !rects))
        return -1;
    zt_texture& t = impl_->texture_normal_;
    t.enable_blend_ = false;
    t.mode_ = GL_LINE_LOOP;
    rect_vertices(t, rects, count, false);
    if (!t.init_)
        zt_texture_prepare(&t);
    zt_texture_draw(&t, &impl_->shader_normal_);
    return 0;
}

int MacRenderImplView::DrawSolidRect(const zt_rect* rects, int count, float alpha)
{
    if (count < 0 || count > ZT_TEXTURE_MAX_FLOATS / 8 || (count > 0 && !rects))
        return -1;
    zt_texture& t = impl_->texture_normal_;
    t.a_ = alpha;
    t.enable_blend_ = alpha != 1.0f;
    t.mode_ = GL_TRIANGLE_STRIP;
    rect_vertices(t, rects, count, true);
    if (!t.init_)
        zt_texture_prepare(&t);
    zt_texture_draw(&t, &impl_->shader_normal_);
    return 0;
}

int MacRenderImplView::DrawPicture(int handle, const zt_rect* rect, float alpha)
{
    if (handle < 1 || handle >= kPictureSlots || !rect)
        return -1;
    const __ZT_DEC_FRAME_S__* pic = impl_->base_render_->OverlayPicture(handle);
    if (!pic || !pic->pY || pic->Width == 0 || pic->Height == 0 || pic->PitchY < pic->Width * 4)
        return -1;
    zt_texture& t = impl_->texture_rgba_[handle];
    if (!t.init_)
        zt_texture_prepare(&t);
    if (impl_->picture_changed[handle].exchange(false))
        t.texture_rgba_uploaded_ = false;
    if (!t.texture_rgba_uploaded_ || t.a_ != alpha) {
        const int w = int(pic->Width), h = int(pic->Height);
        const size_t row = pic->PitchY;
        std::vector<uint8_t> faded;
        const uint8_t* data = pic->pY;
        if (alpha != 1.0f && pic->HasAlpha) {
            faded.assign(pic->pY, pic->pY + row * size_t(h));
            for (int y = 0; y < h; ++y) {
                uint8_t* px = &faded[size_t(y) * row];
                for (int x = 0; x < w; ++x)
                    px[x * 4 + 3] = uint8_t(float(px[x * 4 + 3]) * alpha);
            }
            data = faded.data();
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t.textures_[0]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, int(row / 4));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        t.a_ = alpha;
        t.texture_rgba_uploaded_ = true;
    }
    const float quad[16] = {rect->left,  rect->top,    0.0f, 0.0f, rect->right, rect->top,    1.0f, 0.0f,
                            rect->right, rect->bottom, 1.0f, 1.0f, rect->left,  rect->bottom, 0.0f, 1.0f};
    std::memcpy(t.point_data_, quad, sizeof quad);
    t.point_count_ = sizeof quad;
    t.mode_ = GL_TRIANGLE_FAN;
    t.element_count_ = 4;
    t.element_loop_count_ = 1;
    t.enable_blend_ = true;
    zt_texture_draw(&t, &impl_->shader_rgba_);
    return 0;
}

int MacRenderImplView::DrawHollowCircle(const zt_rect*, int) { return -1; }

int MacRenderImplView::DrawText(const char*, const zt_rect*) { return -1; }

int MacRenderImplView::UploadPictureFromMemory(const char*, int)
{
    // The render base holds the pictures. A slot is only reused after
    // DeletePicture, which already marked its texture stale.
    return 0;
}

int MacRenderImplView::DeletePicture(int handle)
{
    if (handle >= 1 && handle < kPictureSlots)
        impl_->picture_changed[handle] = true;
    return 0;
}

void MacRenderImplView::SetFrameSize(int width, int height)
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (impl_->surface)
        impl_->surface->SetOffscreenSize(width, height);
}

bool MacRenderImplView::IsWindowed() const
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    return impl_->surface && impl_->surface->IsWindowed();
}

unsigned long MacRenderImplView::NativeWindow() const
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    return impl_->surface ? impl_->surface->ChildWindow() : 0;
}

void MacRenderImplView::SetRedrawHook(void (*hook)(void*), void* user)
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (impl_->surface)
        impl_->surface->SetExposeHook(hook, user);
}

void MacRenderImplView::EnableReadBack(bool on)
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    impl_->read_back.enable(on);
}

bool MacRenderImplView::ReadLastFrame(std::vector<uint8_t>& rgba, int& width, int& height)
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    return impl_->read_back.read(rgba, width, height);
}
