#include "Video/apple/MacRenderImplView.h"
#include "Base/zt_play_log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "Video/fisheye/fishEye.h"
#include "Video/fisheye/fish_cpu_view.h"
#include "Video/opengl_common.h"
#include "Video/zt_gl_surface.h"
#include "Video/zt_raster_draw.h"
#include "Video/zt_raster_surface.h"

namespace {

const int kNoDewarping = 41;
const int kPictureSlots = 24; // handles 1..23

// Raster views (libyuv and the window system's own blit) where GL is a
// software renderer or none can be made, unless ZT_PLAY_RENDER says
// "gl" or "raster". Read once per process.
bool raster_preferred()
{
    static const bool raster = [] {
        const char* env = std::getenv("ZT_PLAY_RENDER");
        if (env && std::strcmp(env, "gl") == 0)
            return false;
        if (env && std::strcmp(env, "raster") == 0)
            return true;
        return ZtGlSurface::IsSoftwareRenderer();
    }();
    return raster;
}

uint8_t colour_byte(float c) { return uint8_t(std::lround(std::min(std::max(c, 0.0f), 1.0f) * 255.0f)); }

} // namespace

// Members of the view's Impl, a class of the library's: not in the
// anonymous namespace.
namespace zt_mac_render {

// What a raster frame was made from: a picture drawn again into the same
// frame, place and part leaves the frame as it is. The planes are sampled
// sparsely besides their addresses, so a picture freed and another decoded
// into the same memory is still told apart.
struct RasterKey {
    uint64_t picture = 0;
    uint64_t content = 0;
    int frame_generation = -1;
    zt_raster::Box place{0, 0, 0, 0};
    zt_raster::Box part{0, 0, 0, 0};
    bool operator==(const RasterKey& o) const
    {
        return picture == o.picture && content == o.content && frame_generation == o.frame_generation &&
               place == o.place && part == o.part;
    }
};

// Where a raster pass put its picture: what a picture scaled ahead of its
// pass was made for.
struct RasterGeometry {
    int frame_width = 0, frame_height = 0;
    int picture_width = 0, picture_height = 0;
    zt_raster::Box place{0, 0, 0, 0};
    zt_raster::Box part{0, 0, 0, 0};
    bool operator==(const RasterGeometry& o) const
    {
        return frame_width == o.frame_width && frame_height == o.frame_height && picture_width == o.picture_width &&
               picture_height == o.picture_height && place == o.place && part == o.part;
    }
};

} // namespace zt_mac_render
using zt_mac_render::RasterGeometry;
using zt_mac_render::RasterKey;

namespace {

// Frames scaled ahead of their pass take at most this much per view (the
// rest are scaled when shown): ten in a quarter of a 1400x860 page, five in
// a quarter of a 1920x1080 screen, one in the whole of it.
const size_t kPreparedBytes = 12u << 20;
const size_t kMostPrepared = 16;

uint64_t sample_planes(const __ZT_DEC_FRAME_S__& p)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    mix(reinterpret_cast<uintptr_t>(p.pY));
    mix(reinterpret_cast<uintptr_t>(p.pU));
    mix(reinterpret_cast<uintptr_t>(p.pV));
    mix(uint64_t(p.Width) << 32 | p.Height);
    mix(uint64_t(p.PitchY) << 32 | p.PitchUV);
    const int w = int(p.Width), h2 = int(p.Height), cw = (w + 1) / 2, ch = (h2 + 1) / 2;
    for (int i = 0; i < 16; ++i) {
        const int y = (h2 - 1) * i / 15, cy = (ch - 1) * i / 15;
        for (int j = 0; j < 16; ++j)
            mix(p.pY[size_t(y) * p.PitchY + size_t((w - 1) * j / 15)]);
        for (int j = 0; j < 4; ++j) {
            const size_t at = size_t(cy) * p.PitchUV + size_t((cw - 1) * j / 3);
            mix(uint64_t(p.pU[at]) << 8 | p.pV[at]);
        }
    }
    return h;
}

} // namespace

struct MacRenderImplView::Impl {
    MacRenderViewHost* base_render_ = nullptr;
    // Stands for the CGL context lock: held for a whole render pass, the
    // overlay calls of the draw callback included.
    std::mutex lock;
    // One of the two draws: GL, or raster where that is preferred (a
    // fisheye layout moves a raster view to GL).
    std::unique_ptr<ZtGlSurface> surface;
    std::unique_ptr<ZtRasterSurface> raster;
    unsigned long parent_window = 0;
    void (*redraw_hook)(void*) = nullptr;
    void* redraw_user = nullptr;
    int offscreen_width = 0;
    int offscreen_height = 0;

    // Raster state: the overlay calls of the draw callback are kept and
    // drawn after it; the frame is drawn again only when its picture, place,
    // overlays or the window's pixels changed.
    zt_raster::Scratch scratch;
    std::vector<zt_raster::Command> commands;
    std::vector<zt_raster::Command> last_commands;
    RasterKey last_key;
    int frame_generation = 0;
    uint8_t* last_frame = nullptr;
    int last_frame_width = 0;
    int last_frame_height = 0;
    bool frame_overlaid = false;
    std::vector<uint8_t> base; // the frame without its overlays
    bool base_saved = false;
    int frames_put = 0;
    bool left_raster = false; // raster until a fisheye layout came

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

    // Pictures scaled ahead (Prepare), in the order they come to be shown,
    // and the geometry of the last raster pass they are made for (none
    // while the view is hidden or draws GL). Each is drawn into a whole
    // frame of the raster surface's own kind, which the pass that shows it
    // swaps in and puts as it is. Taken under `lock` or alone, never the
    // other way round.
    using Buffer = ZtRasterSurface::Buffer;
    struct Prepared {
        uint64_t picture = 0;
        const uint8_t* planes = nullptr; // the picture's luma, told apart with the id
        uint64_t content = 0;
        RasterGeometry geometry;
        std::unique_ptr<Buffer> buffer;
    };
    mutable std::mutex prepared_lock;
    bool geometry_valid = false;
    RasterGeometry geometry;
    uint32_t prepared_epoch = 0;
    std::deque<Prepared> prepared;
    // Frames free for the next ones. They hold the surface's X resources:
    // made and let go by the pass only (Prepare hands them back here), so
    // their count, within the budget, bounds the memory.
    std::vector<std::unique_ptr<Buffer>> spare;
    size_t buffers_wanted = 0; // pictures Prepare found no free frame for
    int frames_from_prepared = 0;
    std::mutex prepare_pass; // one Prepare at a time: its scratch and buffer
    zt_raster::Scratch prepare_scratch;

    // prepared_lock held.
    void RecycleWithoutLock(std::unique_ptr<Buffer>&& buffer)
    {
        if (buffer)
            spare.push_back(std::move(buffer));
    }
    void DropPreparedWithoutLock()
    {
        while (!prepared.empty()) {
            RecycleWithoutLock(std::move(prepared.front().buffer));
            prepared.pop_front();
        }
    }
    // The last pass's geometry; an invalid one (hidden, GL) stops Prepare.
    void SetGeometry(bool valid, const RasterGeometry& g)
    {
        std::lock_guard<std::mutex> pl(prepared_lock);
        if (!valid || !(g == geometry))
            DropPreparedWithoutLock();
        geometry_valid = valid;
        geometry = g;
    }
    // Lock held, after FollowParent: frames the surface no longer takes (of
    // another size, or windowed ones once it went offscreen) go, and as many
    // are made as Prepare went without (or went for that) while those held
    // stay within the budget. A steady play allocates nothing, and a view
    // that is never handed pictures ahead holds none.
    void KeepBuffers(int height, int stride)
    {
        std::vector<std::unique_ptr<Buffer>> gone;
        size_t held = 0, wanted = 0;
        {
            std::lock_guard<std::mutex> pl(prepared_lock);
            for (auto& b : spare)
                if (!raster->Takes(*b))
                    gone.push_back(std::move(b));
            spare.erase(std::remove(spare.begin(), spare.end(), nullptr), spare.end());
            held = spare.size() + prepared.size();
            wanted = buffers_wanted + gone.size();
            buffers_wanted = 0;
        }
        gone.clear();
        const size_t bytes = size_t(stride) * size_t(height);
        if (bytes == 0)
            return;
        const size_t most = std::min(kMostPrepared, kPreparedBytes / bytes);
        for (; wanted > 0 && held < most; --wanted, ++held) {
            std::unique_ptr<Buffer> b = raster->NewBuffer();
            if (!b)
                return;
            std::lock_guard<std::mutex> pl(prepared_lock);
            spare.push_back(std::move(b));
        }
    }
    // Lock held, before the raster surface goes: every frame made for it.
    void DropBuffers()
    {
        std::lock_guard<std::mutex> pass(prepare_pass);
        std::lock_guard<std::mutex> pl(prepared_lock);
        DropPreparedWithoutLock();
        geometry_valid = false;
        // A raster surface that comes back makes as many again.
        buffers_wanted = std::min(kMostPrepared, buffers_wanted + spare.size());
        spare.clear();
    }
    // The picture scaled ahead for this pass, moved out, with the ones
    // before it (never shown: dropped or skipped) gone; false without one.
    bool TakePrepared(uint64_t picture_id, const __ZT_DEC_FRAME_S__& picture, const RasterGeometry& g, Prepared& out)
    {
        std::lock_guard<std::mutex> pl(prepared_lock);
        for (size_t i = 0; i < prepared.size(); ++i) {
            const Prepared& p = prepared[i];
            if (p.picture != picture_id || p.planes != picture.pY)
                continue;
            for (size_t k = 0; k < i; ++k) {
                RecycleWithoutLock(std::move(prepared.front().buffer));
                prepared.pop_front();
            }
            out = std::move(prepared.front());
            prepared.pop_front();
            if (!(out.geometry == g)) {
                RecycleWithoutLock(std::move(out.buffer));
                return false;
            }
            return true;
        }
        return false;
    }
    void Recycle(std::unique_ptr<Buffer>&& buffer)
    {
        std::lock_guard<std::mutex> pl(prepared_lock);
        RecycleWithoutLock(std::move(buffer));
    }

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

    // Lock held. The raster view gives way to GL (fisheye layouts are drawn
    // by the GL engine only); false when no GL context can be made.
    bool MoveToGl()
    {
        if (!raster)
            return surface != nullptr;
        std::unique_ptr<ZtGlSurface> gl = ZtGlSurface::Create(raster->IsWindowed() ? parent_window : 0);
        if (!gl)
            return false;
        const bool windowed = raster->IsWindowed();
        DropBuffers();
        raster.reset(); // its child window goes before the GL one comes
        if (windowed && !gl->IsWindowed()) {
            // The parent went meanwhile; keep the last size offscreen.
            gl->SetOffscreenSize(last_frame_width, last_frame_height);
        } else if (!windowed) {
            gl->SetOffscreenSize(offscreen_width, offscreen_height);
        }
        surface = std::move(gl);
        if (redraw_hook)
            surface->SetExposeHook(redraw_hook, redraw_user);
        m_frame_width = m_frame_height = 0; // the next pass reshapes
        left_raster = true;
        SetGeometry(false, RasterGeometry());
        return true;
    }

    // Lock held. Back from a fisheye layout, a view that was raster is
    // again (its plain picture is the one it showed before).
    void MoveBackToRaster()
    {
        if (!left_raster || !surface)
            return;
        const bool windowed = surface->IsWindowed();
        std::unique_ptr<ZtRasterSurface> r = ZtRasterSurface::Create(windowed ? parent_window : 0);
        if (!r)
            return;
        if (!windowed) // offscreen from the start, or a window that went
            r->SetOffscreenSize(m_frame_width > 0 ? m_frame_width : offscreen_width,
                                m_frame_height > 0 ? m_frame_height : offscreen_height);
        surface->SetExposeHook(nullptr, nullptr);
        ReleaseFisheye();
        surface.reset(); // its GL names go with the context
        zt_texture_init(&texture_yuv_, ZT_TEXTURE_YUV);
        zt_shader_init(&shader_yuv_, ZT_TEXTURE_YUV);
        zt_texture_init(&texture_normal_, ZT_TEXTURE_SOLID);
        zt_shader_init(&shader_normal_, ZT_TEXTURE_SOLID);
        for (int i = 0; i < kPictureSlots; ++i)
            zt_texture_init(&texture_rgba_[i], ZT_TEXTURE_RGBA);
        zt_shader_init(&shader_rgba_, ZT_TEXTURE_RGBA);
        gl_prepared = false;
        yuv_width = yuv_height = 0;
        viewport_pic_width = viewport_pic_height = 0;
        r->SetExposeHook(redraw_hook, redraw_user);
        raster = std::move(r);
        last_key = RasterKey();
        last_frame = nullptr;
        last_commands.clear();
        frame_overlaid = base_saved = false;
        left_raster = false;
    }

    int UpdateRaster(const __ZT_DEC_FRAME_S__& picture, uint64_t picture_id);
};

int MacRenderImplView::Impl::UpdateRaster(const __ZT_DEC_FRAME_S__& picture, uint64_t picture_id)
{
    int vw = 0, vh = 0;
    raster->FollowParent(vw, vh);
    uint8_t* pixels = raster->Frame();
    if ((raster->IsHidden() && !read_back.on) || vw <= 0 || vh <= 0 || !pixels) {
        SetGeometry(false, RasterGeometry());
        return 0;
    }
    if (pixels != last_frame || vw != last_frame_width || vh != last_frame_height) {
        ++frame_generation;
        last_frame = pixels;
        last_frame_width = vw;
        last_frame_height = vh;
        frame_overlaid = false;
        base_saved = false;
    }
    m_frame_width = vw;
    m_frame_height = vh;
    const int w = int(picture.Width), h = int(picture.Height);
    base_render_->SetPictureSize(w, h);
    RasterKey key;
    key.picture = picture_id;
    key.frame_generation = frame_generation;
    base_render_->TargetRect(vw, vh, key.place.left, key.place.top, key.place.right, key.place.bottom);
    key.part = zt_raster::Box{0, 0, w, h};
    int l = 0, t = 0, r = 0, b = 0;
    if (base_render_->ViewArea(l, t, r, b) && r > l && b > t)
        key.part = zt_raster::Box{l, t, r, b};
    RasterGeometry g;
    g.frame_width = vw;
    g.frame_height = vh;
    g.picture_width = w;
    g.picture_height = h;
    g.place = key.place;
    g.part = key.part;
    SetGeometry(true, g);
    KeepBuffers(vh, raster->Stride());
    Prepared ready;
    const bool have_prepared = picture_id != 0 && TakePrepared(picture_id, picture, g, ready);
    // The planes are sampled only to tell a picture from another of the
    // same id; a new id needs no samples before it is drawn, and once drawn
    // its planes are in the caches.
    auto content = [&] { return have_prepared ? ready.content : sample_planes(picture); };
    bool sampled = false;
    if (picture_id != 0 && picture_id == last_key.picture) {
        key.content = content();
        sampled = true;
    }
    struct GiveBack {
        Impl& d;
        Prepared& p;
        ~GiveBack()
        {
            if (p.buffer)
                d.Recycle(std::move(p.buffer));
        }
    } give_back{*this, ready};

    commands.clear();
    base_render_->CallSdkwrapperDraw();
    bool pictures_changed = false;
    for (const zt_raster::Command& c : commands)
        if (c.kind == zt_raster::Command::Picture && picture_changed[c.handle].exchange(false))
            pictures_changed = true;

    zt_raster::Frame frame{pixels, raster->Stride(), vw, vh};
    const bool exposed = raster->TakeExposed();
    const bool same_picture = picture_id != 0 && key == last_key;
    if (same_picture && commands == last_commands && !exposed && !pictures_changed)
        return 0; // nothing changed: the window shows it already
    if (!same_picture) {
        if (have_prepared && raster->SwapIn(*ready.buffer)) {
            // The frame put last goes back for a picture to come; the server
            // is done with it (FollowParent waited).
            pixels = raster->Frame();
            frame.argb = pixels;
            last_frame = pixels;
            ++frames_from_prepared;
        } else {
            zt_raster::ClearOutside(frame, key.place);
            if (!zt_raster::DrawPicture(frame, key.place, picture, key.part, scratch))
                zt_raster::ClearOutside(frame, zt_raster::Box{0, 0, 0, 0});
        }
        if (picture_id != 0 && !sampled)
            key.content = content();
        last_key = key;
        frame_overlaid = false;
        base_saved = false;
    } else if (frame_overlaid) {
        if (base_saved) {
            for (int y = 0; y < vh; ++y)
                std::memcpy(pixels + size_t(y) * frame.stride, &base[size_t(y) * size_t(vw) * 4], size_t(vw) * 4);
        } else {
            zt_raster::DrawPicture(frame, key.place, picture, key.part, scratch);
        }
        frame_overlaid = false;
    }
    if (!commands.empty()) {
        if (!base_saved) {
            base.resize(size_t(vw) * size_t(vh) * 4);
            for (int y = 0; y < vh; ++y)
                std::memcpy(&base[size_t(y) * size_t(vw) * 4], pixels + size_t(y) * frame.stride, size_t(vw) * 4);
            base_saved = true;
        }
        for (const zt_raster::Command& c : commands) {
            const std::shared_ptr<const __ZT_DEC_FRAME_S__> picture =
                c.kind == zt_raster::Command::Picture ? base_render_->OverlayPicture(c.handle) : nullptr;
            zt_raster::Draw(frame, key.place, c, picture.get(), scratch);
        }
        frame_overlaid = true;
    }
    last_commands.swap(commands);
    if (read_back.on) {
        zt_raster::ReadBack(frame, read_back.frame);
        read_back.width = vw;
        read_back.height = vh;
    }
    raster->Present();
    ++frames_put;
    return 0;
}

void MacRenderImplView::Prepare(const __ZT_DEC_FRAME_S__* picture, uint64_t picture_id, uint32_t epoch)
{
    Impl& d = *impl_;
    if (!picture || !picture->pY || !picture->pU || !picture->pV || picture_id == 0)
        return;
    const int w = int(picture->Width), h = int(picture->Height);
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || int(picture->PitchY) < w ||
        int(picture->PitchUV) < (w + 1) / 2)
        return;
    std::lock_guard<std::mutex> pass(d.prepare_pass);
    RasterGeometry g;
    std::unique_ptr<Impl::Buffer> buffer;
    {
        std::lock_guard<std::mutex> pl(d.prepared_lock);
        if (epoch != d.prepared_epoch) {
            d.DropPreparedWithoutLock();
            d.prepared_epoch = epoch;
        }
        g = d.geometry;
        // A place the pass would not draw into (outside the frame) is left
        // to the pass, which then shows black as it always did.
        const zt_raster::Box& p = g.place;
        if (!d.geometry_valid || g.picture_width != w || g.picture_height != h || p.width() <= 0 ||
            p.height() <= 0 || p.left < 0 || p.top < 0 || p.right > g.frame_width || p.bottom > g.frame_height)
            return;
        for (size_t i = d.spare.size(); i-- > 0;) {
            if (d.spare[i]->Width() == g.frame_width && d.spare[i]->Height() == g.frame_height) {
                buffer = std::move(d.spare[i]);
                d.spare.erase(d.spare.begin() + long(i));
                break;
            }
        }
        if (!buffer) {
            ++d.buffers_wanted; // the next pass makes one
            return;             // this one is scaled when shown
        }
    }
    // As the pass draws a picture into its frame, so the put is the same.
    const zt_raster::Frame f{buffer->Pixels(), buffer->Stride(), buffer->Width(), buffer->Height()};
    zt_raster::ClearOutside(f, g.place);
    const bool drawn = zt_raster::DrawPicture(f, g.place, *picture, g.part, d.prepare_scratch);
    const uint64_t content = drawn ? sample_planes(*picture) : 0;
    std::lock_guard<std::mutex> pl(d.prepared_lock);
    // Made for a geometry or pictures that have gone meanwhile: of no use.
    if (!drawn || epoch != d.prepared_epoch || !d.geometry_valid || !(g == d.geometry)) {
        d.RecycleWithoutLock(std::move(buffer));
        return;
    }
    Impl::Prepared p;
    p.picture = picture_id;
    p.planes = picture->pY;
    p.content = content;
    p.geometry = g;
    p.buffer = std::move(buffer);
    d.prepared.push_back(std::move(p));
}

int MacRenderImplView::FramesFromPrepared() const
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    return impl_->frames_from_prepared;
}

MacRenderImplView::MacRenderImplView() : impl_(new Impl) {}

MacRenderImplView::~MacRenderImplView()
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (impl_->surface)
        impl_->surface->SetExposeHook(nullptr, nullptr);
    if (impl_->raster)
        impl_->DropBuffers();
    impl_->raster.reset();
    impl_->ReleaseFisheye();
    // Destroying the context deletes the programs, buffers, vertex arrays
    // and textures with it; making it current again first would have Mesa
    // look at a window the client may have destroyed already.
    impl_->surface.reset(); // also removes the child window from the client's window
}

MacRenderImplView* MacRenderImplView::initParent(void* parent_view, MacRenderViewHost* render, Draw draw)
{
    // Whatever this view draws with, GL may still come (a fisheye layout,
    // the toolkit): the driver's settings go first.
    ZtGlSurface::PrepareDriver();
    auto* v = new MacRenderImplView;
    Impl& d = *v->impl_;
    d.base_render_ = render;
    d.parent_window = reinterpret_cast<unsigned long>(parent_view);
    if (draw == Draw::Raster || (draw == Draw::Preferred && raster_preferred()))
        d.raster = ZtRasterSurface::Create(d.parent_window);
    if (d.raster)
        ZtGlSurface::KeepDriverLoaded();
    if (!d.raster) {
        d.surface = ZtGlSurface::Create(d.parent_window);
        if (!d.surface)
            d.raster = ZtRasterSurface::Create(d.parent_window);
        if (!d.surface && !d.raster)
            ZTPLAY_LOG_AT(zt::kLogError, "MacRenderImplView: no OpenGL 3.2 core context and no raster window\n");
    }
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
    if (impl_->raster) {
        int w = 0, h = 0;
        impl_->raster->FollowParent(w, h);
        impl_->m_frame_width = w;
        impl_->m_frame_height = h;
        impl_->init_over_ = true;
        return;
    }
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

int MacRenderImplView::Update(const __ZT_DEC_FRAME_S__* picture, uint64_t picture_id)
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
    if (d.raster)
        return d.UpdateRaster(*picture, picture_id);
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
    if (mode != kNoDewarping && !impl_->MoveToGl())
        return -1;
    if (mode == kNoDewarping)
        impl_->MoveBackToRaster();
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

namespace {

// Keeps the overlay calls of a raster view's draw callback.
void keep(MacRenderImplView::Impl& d, zt_raster::Command::Kind kind, const zt_rect* rects, int count, float alpha,
          int handle)
{
    for (int i = 0; i < count; ++i) {
        zt_raster::Command c{};
        c.kind = kind;
        c.r = colour_byte(d.texture_normal_.r_);
        c.g = colour_byte(d.texture_normal_.g_);
        c.b = colour_byte(d.texture_normal_.b_);
        c.alpha = alpha;
        c.handle = handle;
        c.rect = rects[i];
        d.commands.push_back(c);
    }
}

} // namespace

int MacRenderImplView::DrawLine(const zt_rect* lines, int count)
{
    if (count < 0 || count > ZT_TEXTURE_MAX_FLOATS / 4 || (count > 0 && !lines))
        return -1;
    if (impl_->raster) {
        keep(*impl_, zt_raster::Command::Line, lines, count, 1.0f, 0);
        return 0;
    }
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
    if (impl_->raster) {
        keep(*impl_, zt_raster::Command::Outline, rects, count, 1.0f, 0);
        return 0;
    }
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
    if (impl_->raster) {
        impl_->texture_normal_.a_ = alpha;
        keep(*impl_, zt_raster::Command::Solid, rects, count, alpha, 0);
        return 0;
    }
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
    const std::shared_ptr<const __ZT_DEC_FRAME_S__> pic = impl_->base_render_->OverlayPicture(handle);
    if (!pic || !pic->pY || pic->Width == 0 || pic->Height == 0 || pic->PitchY < pic->Width * 4)
        return -1;
    if (impl_->raster) {
        keep(*impl_, zt_raster::Command::Picture, rect, 1, alpha, handle);
        return 0;
    }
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
    impl_->offscreen_width = width;
    impl_->offscreen_height = height;
    if (impl_->surface)
        impl_->surface->SetOffscreenSize(width, height);
    if (impl_->raster)
        impl_->raster->SetOffscreenSize(width, height);
}

bool MacRenderImplView::IsWindowed() const
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (impl_->raster)
        return impl_->raster->IsWindowed();
    return impl_->surface && impl_->surface->IsWindowed();
}

bool MacRenderImplView::DrawsRaster() const
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    return impl_->raster != nullptr;
}

int MacRenderImplView::FramesPut() const
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    return impl_->frames_put;
}

unsigned long MacRenderImplView::NativeWindow() const
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (impl_->raster)
        return impl_->raster->ChildWindow();
    return impl_->surface ? impl_->surface->ChildWindow() : 0;
}

void MacRenderImplView::SetRedrawHook(void (*hook)(void*), void* user)
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    impl_->redraw_hook = hook;
    impl_->redraw_user = user;
    if (impl_->surface)
        impl_->surface->SetExposeHook(hook, user);
    if (impl_->raster)
        impl_->raster->SetExposeHook(hook, user);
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
