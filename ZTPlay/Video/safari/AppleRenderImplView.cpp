/*
 * Shows decoded pictures in a plain OpenGL view with a fixed-function pipeline. Update converts
 * the planes to RGB in a shared buffer on the caller's thread and queues at most one display
 * request. The display pass then runs on the main thread: it uploads the buffer, draws the
 * picture, calls the client's draw function, lays the texts on top and presents. Two locks divide
 * the state: one process-wide drawing mutex for surfaces and passes, and a mutex in each view for
 * the pixel buffers. Where both are needed, the drawing mutex is taken first. Queued requests hold
 * weak references, so they may outlive the view.
 */
#include "Video/safari/AppleRenderImplView.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <libyuv/convert_argb.h>

#include "Base/zt_play_log.h"
#include "Video/opengl_common.h"
#include "Video/safari/SafariRender.h"
#include "Video/zt_gl_surface.h"
#include "Video/zt_osd_text.h"
#include "zt_main_queue.h"

namespace {

// All plain views draw one at a time.
std::mutex& drawing_mutex()
{
    // One mutex for all instances, created on first use. It is not recursive, so code running
    // inside a pass must not call a view method that takes it.
    static std::mutex m;
    return m;
}

// At this limit the pixel buffer takes 16384 * 16384 * 4 bytes, exactly 1 GiB, and a row of 3-byte
// pixels is 49152 bytes, well within int.
const int kMaxSide = 16384;
const int kMaxTextSide = 4096;

// String comparison stops at the terminator, so leftover bytes behind a shorter text do not cause
// a repaint, as comparing raw memory would.
bool same_entry(const __osd_info_t& a, const __osd_info_t& b)
{
    return std::strncmp(a.font_name, b.font_name, sizeof a.font_name) == 0 && a.font_size == b.font_size &&
           a.r == b.r && a.g == b.g && a.b == b.b && a.rect.left == b.rect.left && a.rect.top == b.rect.top &&
           a.rect.right == b.rect.right && a.rect.bottom == b.rect.bottom &&
           std::strncmp(a.text, b.text, sizeof a.text) == 0;
}

bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

struct AppleRenderImplView::Impl {
    // Not owned: it is set in initParent and not deleted here, so it has to outlive the view.
    CSafariRender* m_pBaseRender = nullptr;
    std::unique_ptr<ZtGlSurface> surface; // null: not attached, nothing is drawn
    bool m_bIsInitialized = false;        // GL state set up (first display pass)
    std::atomic<bool> m_bHasFrameRecevied{false};
    bool uninitialised = false;

    GLuint m_nTexture = 0;
    // Picture size, buffers and the shown part: m_Mutex (render task and
    // main thread both use them).
    std::mutex m_Mutex;
    int m_nPicWidth = 0;
    int m_nPicHeight = 0;
    uint8_t* m_pPixels = nullptr;     // m_nPicWidth * m_nPicHeight * 4 bytes, 3 used per pixel
    uint8_t* m_pPixelsTemp = nullptr; // the planes packed tightly, for pictures with a wider pitch
    RECT m_rectRawPic{};
    RECT m_rectAdjustPic{};

    // Main thread, under the drawing mutex.
    int m_curWidth = -1; // the bounds at the last reshape
    int m_curHeight = -1;
    RECT m_rectProjected{}; // the shown part the projection was computed for
    int m_nPicProjectedWidth = 0;
    int m_nPicProjectedHeight = 0;
    bool m_nTextHasAddtoSuper[ZT_OSD_MAX] = {};
    struct {
        int x, y;
    } m_nTextPrePoint[ZT_OSD_MAX] = {};
    // What each shown text field holds: its entry and its painted texture.
    __osd_info_t m_textShown[ZT_OSD_MAX] = {};
    GLuint m_textTexture[ZT_OSD_MAX] = {};
    bool told_no_painter = false;

    // Set by Update when it queues a request and cleared by display_work just before drawing, so
    // pictures arriving in between share one pass.
    std::atomic<bool> display_pending{false};
    std::atomic<int> displays{0};
    zt_read_back read_back;

    // May run after the view is gone, when a queued request held the last reference. The view's
    // destructor has already nulled the buffers then, and deleting null does nothing.
    ~Impl()
    {
        delete[] m_pPixels;
        delete[] m_pPixelsTemp;
    }

    bool Init_(int width, int height, int pitch);
    void InitOpenGL_();
    void DrawPicture(int width, int height);
    void DrawPictureQuad(int x, int y, int width, int height);
    void DrawUserCallback(int x, int y, int width, int height);
    void DrawText(int width, int height);
    void setViewPort(int width, int height);
    void removeAllOsd();
    void RemoveText(int i);
    void PaintText(int i, const __osd_info_t& entry);
    void Display();
};

bool AppleRenderImplView::Impl::Init_(int width, int height, int pitch)
{
    const size_t w = size_t(width), h = size_t(height);
    // One full plane plus two chroma planes with halves rounded up. A 5 by 3 picture needs 15 + 2
    // * 3 * 2 = 27 bytes; plain halving would give too little.
    const size_t planes = w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (width == m_nPicWidth && height == m_nPicHeight) {
        // The packed planes follow the pitch too: a later picture of the
        // same size with a wider pitch needs them even when the first did not.
        if (pitch != width && !m_pPixelsTemp)
            m_pPixelsTemp = new (std::nothrow) uint8_t[planes];
        return m_pPixels && (pitch == width || m_pPixelsTemp);
    }
    // A new size starts with the whole picture shown, so a part chosen for the old size is
    // dropped.
    m_nPicWidth = width;
    m_nPicHeight = height;
    m_rectRawPic = {0, 0, width, height};
    m_rectAdjustPic = m_rectRawPic;
    m_pBaseRender->SetPicSize(width, height);
    delete[] m_pPixels;
    delete[] m_pPixelsTemp;
    m_pPixelsTemp = nullptr;
    m_pPixels = new (std::nothrow) uint8_t[w * h * 4];
    // Sized by the planes' own formula: odd sizes have rounded-up chroma.
    if (pitch != width)
        m_pPixelsTemp = new (std::nothrow) uint8_t[planes];
    // Setting the size to 0 keeps the same-size shortcut above from matching, and the next picture
    // frees what is left and allocates again.
    if (!m_pPixels || (pitch != width && !m_pPixelsTemp)) {
        delete[] m_pPixels;
        m_pPixels = nullptr;
        m_nPicWidth = m_nPicHeight = 0; // the next picture tries again
        return false;
    }
    return true;
}

void AppleRenderImplView::Impl::InitOpenGL_()
{
    glGenTextures(1, &m_nTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glDisable(GL_DITHER);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_bIsInitialized = true;
}

void AppleRenderImplView::Impl::setViewPort(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The shown part is in picture pixels with y downwards, the projection in view units with y
    // upwards. For a 1920 by 1080 picture in a 960 by 540 view, the part 480, 270 to 1440, 810
    // gives x from 240 to 720 and y from 135 to 405, so the middle fills the view.
    const RECT& s = m_rectProjected;
    const double w = m_nPicProjectedWidth, h = m_nPicProjectedHeight;
    if (s.left == s.right || s.top == s.bottom || w <= 0 || h <= 0) {
        glOrtho(0, width, 0, height, -1, 1);
    } else {
        // The shown part fills the view.
        glOrtho(s.left / w * width, s.right / w * width, (1 - s.bottom / h) * height, (1 - s.top / h) * height, -1,
                1);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Here x and y are margins taken off both sides of the view, not an origin: x = 10 in a view 100
// wide spans 10 to 90.
void AppleRenderImplView::Impl::DrawPictureQuad(int x, int y, int width, int height)
{
    // View coordinates, y upwards: texture row 0 (the picture's top) at the top.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(float(x), float(y));
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(float(x), float(height - y));
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(float(width - x), float(height - y));
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(float(width - x), float(y));
    glEnd();
}

void AppleRenderImplView::Impl::DrawUserCallback(int x, int y, int width, int height)
{
    ZTPlayDrawFun fn = nullptr;
    void* user = nullptr;
    m_pBaseRender->GetDrawFun(fn, user);
    if (!fn)
        return;
    // Unbinds the picture texture so that the client's drawing is not textured with it. The
    // function runs inside the pass with the drawing mutex held, and before DrawText, so texts
    // cover what it draws.
    glBindTexture(GL_TEXTURE_2D, 0);
    fn(surface->NativeContext(), unsigned(width), unsigned(height), user, unsigned(x), unsigned(y));
}

// Needs the context current because it deletes a texture. With the flag cleared, an entry still in
// use is painted again by the next DrawText.
void AppleRenderImplView::Impl::RemoveText(int i)
{
    if (m_textTexture[i])
        glDeleteTextures(1, &m_textTexture[i]);
    m_textTexture[i] = 0;
    m_nTextHasAddtoSuper[i] = false;
    m_nTextPrePoint[i] = {0, 0};
}

void AppleRenderImplView::Impl::removeAllOsd()
{
    for (int i = 0; i < ZT_OSD_MAX; ++i)
        if (m_nTextHasAddtoSuper[i])
            RemoveText(i);
}

void AppleRenderImplView::Impl::PaintText(int i, const __osd_info_t& entry)
{
    zt_osd_text_painter paint = zt_osd_text_painter_installed();
    if (!paint) {
        if (!told_no_painter)
            ZTPLAY_LOG(0, this, "no OSD text painter is linked in: no texts are drawn\n");
        told_no_painter = true;
        return;
    }
    const int w = entry.rect.right - entry.rect.left, h = entry.rect.bottom - entry.rect.top;
    std::vector<uint8_t> rgba;
    if (w > 0 && h > 0 && w <= kMaxTextSide && h <= kMaxTextSide) {
        // Starts fully transparent, so pixels the painter leaves alone let the video show through.
        rgba.assign(size_t(w) * size_t(h) * 4, 0);
        if (!paint(entry, w, h, rgba.data()))
            return; // not shown: tried again at the next pass
        if (!m_textTexture[i]) {
            glGenTextures(1, &m_textTexture[i]);
            glBindTexture(GL_TEXTURE_2D, m_textTexture[i]);
            // Drawn at one texel per pixel.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glBindTexture(GL_TEXTURE_2D, m_textTexture[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else if (m_textTexture[i]) {
        glDeleteTextures(1, &m_textTexture[i]); // an empty box shows nothing
        m_textTexture[i] = 0;
    }
    m_textShown[i] = entry;
    m_nTextHasAddtoSuper[i] = true;
    m_nTextPrePoint[i] = {entry.rect.left, entry.rect.top};
}

void AppleRenderImplView::Impl::DrawText(int width, int height)
{
    __osd_info_t entries[ZT_OSD_MAX];
    bool used[ZT_OSD_MAX];
    m_pBaseRender->GetAllOsdstring(entries, used);
    for (int i = 0; i < ZT_OSD_MAX; ++i) {
        if (used[i]) {
            // A changed text, font or colour is painted anew even when the
            // box stays where it was.
            if (!m_nTextHasAddtoSuper[i] || !same_entry(entries[i], m_textShown[i]))
                PaintText(i, entries[i]);
        } else if (m_nTextHasAddtoSuper[i]) {
            RemoveText(i);
        }
    }
    // The fields lie over the video in view pixels, whatever the zoom.
    bool any = false;
    // Fields without a texture, such as empty boxes, do not count, so the matrix and blend changes
    // are skipped when there is nothing to draw.
    for (int i = 0; i < ZT_OSD_MAX && !any; ++i)
        any = m_nTextHasAddtoSuper[i] && m_textTexture[i];
    if (!any)
        return;
    // setViewPort runs only when the bounds or the shown part change, so its projection must be
    // restored after the texts or the next picture would be drawn without its zoom.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top and bottom are swapped against setViewPort, making y grow downwards like the text
    // rectangles.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < ZT_OSD_MAX; ++i) {
        if (!m_nTextHasAddtoSuper[i] || !m_textTexture[i])
            continue;
        const auto& r = m_textShown[i].rect;
        glBindTexture(GL_TEXTURE_2D, m_textTexture[i]);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(float(r.left), float(r.top));
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(float(r.left), float(r.bottom));
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(float(r.right), float(r.bottom));
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(float(r.right), float(r.top));
        glEnd();
    }
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void AppleRenderImplView::Impl::DrawPicture(int width, int height)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    int pic_w, pic_h;
    {
        // Keeps Update from rewriting or reallocating the pixels during the upload. glTexImage2D
        // has copied them when it returns, so the lock can end before drawing.
        std::lock_guard<std::mutex> lock(m_Mutex);
        pic_w = m_nPicWidth;
        pic_h = m_nPicHeight;
        if (m_pPixels && pic_w > 0 && pic_h > 0) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, pic_w, pic_h, 0, GL_RGB, GL_UNSIGNED_BYTE, m_pPixels);
        }
    }
    RECT pic{}, blt{}, window{0, 0, width, height};
    m_pBaseRender->GetPicRectAndBltRect(pic, blt, window);
    DrawPictureQuad(blt.left, blt.top, width, height);
    DrawUserCallback(blt.left, blt.top, width, height);
    DrawText(width, height);
    // The picture size counts as well as the shown part, because setViewPort divides by it: the
    // same rectangle in a larger picture is a smaller share of the view.
    if (!same_rect(pic, m_rectProjected) || pic_w != m_nPicProjectedWidth || pic_h != m_nPicProjectedHeight) {
        m_rectProjected = pic;
        m_nPicProjectedWidth = pic_w;
        m_nPicProjectedHeight = pic_h;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_rectAdjustPic = pic;
        }
        setViewPort(width, height);
    }
}

AppleRenderImplView::AppleRenderImplView() : impl_(std::make_shared<Impl>()) {}

AppleRenderImplView::~AppleRenderImplView()
{
    // Waits for a running pass to end, so the surface is not destroyed in the middle of drawing.
    std::lock_guard<std::mutex> lock(drawing_mutex());
    Impl& d = *impl_;
    // Destroying the context frees the textures with it: no need to make it
    // current on a window the client may have destroyed already.
    d.surface.reset(); // also takes the child window out of the client's window
    {
        std::lock_guard<std::mutex> buffers(d.m_Mutex);
        delete[] d.m_pPixels;
        delete[] d.m_pPixelsTemp;
        d.m_pPixels = d.m_pPixelsTemp = nullptr;
        d.m_nPicWidth = d.m_nPicHeight = 0;
    }
    for (int i = 0; i < ZT_OSD_MAX; ++i) {
        d.m_nTextHasAddtoSuper[i] = false;
        d.m_textTexture[i] = 0;
    }
    d.m_bHasFrameRecevied = false;
    d.m_bIsInitialized = false;
    d.uninitialised = true; // display requests still queued find nothing to do
}

// Returns a view even without a surface; Update then still converts pictures but queues no
// display. The caller owns the object.
AppleRenderImplView* AppleRenderImplView::initParent(void* parent_view, CSafariRender* render)
{
    auto* v = new AppleRenderImplView;
    v->impl_->m_pBaseRender = render;
    ZtGlSurface::Options options;
    // glBegin, the matrix stacks and the fixed-function states used here do not exist in a core
    // profile.
    options.compatibility = true;
    options.swap_interval = 1;
    v->impl_->surface = ZtGlSurface::Create(reinterpret_cast<unsigned long>(parent_view), options);
    if (!v->impl_->surface)
        ZTPLAY_LOG(0, v, "plain view: no OpenGL context, nothing is drawn\n");
    return v;
}

namespace {

void display_work(void* ctx)
{
    // Takes over the heap-allocated weak reference, so it is freed whether or not the state still
    // exists.
    std::unique_ptr<std::weak_ptr<AppleRenderImplView::Impl>> self(
        static_cast<std::weak_ptr<AppleRenderImplView::Impl>*>(ctx));
    if (std::shared_ptr<AppleRenderImplView::Impl> impl = self->lock()) {
        // The view object may be gone meanwhile: its state is still here
        // and tells the pass there is nothing left to draw.
        impl->display_pending = false;
        impl->Display();
    }
}

} // namespace

// The display pass, on the main thread.
void AppleRenderImplView::Impl::Display()
{
    Impl& d = *this;
    std::lock_guard<std::mutex> lock(drawing_mutex());
    if (d.uninitialised || !d.surface || !d.m_bHasFrameRecevied || !d.m_pBaseRender)
        return;
    int w = 0, h = 0;
    d.surface->FollowParent(w, h);
    if (!d.surface->MakeCurrent())
        return;
    if (!d.m_bIsInitialized)
        d.InitOpenGL_();
    if (w != d.m_curWidth || h != d.m_curHeight) {
        // reshape: new bounds, new projection, text fields laid out again.
        d.m_curWidth = w;
        d.m_curHeight = h;
        d.setViewPort(w, h);
        // Runs with the context current, as deleting the textures requires. DrawText repaints the
        // entries in use later in this same pass.
        d.removeAllOsd();
    }
    if (w > 0 && h > 0) {
        d.DrawPicture(w, h);
        // Pixels are fetched before Present, since a back buffer's contents are undefined after a
        // swap. The size is stored only on success, as it marks the frame as valid.
        if (d.read_back.on && d.surface->ReadPixels(d.read_back.frame, w, h)) {
            d.read_back.width = w;
            d.read_back.height = h;
        }
        d.surface->Present();
        ++d.displays;
    }
    d.surface->Release();
}

int AppleRenderImplView::Update(const __ZT_DEC_FRAME_S__* picture)
{
    Impl& d = *impl_;
    if (!picture || !picture->pY || !picture->pU || !picture->pV || picture->Width == 0 || picture->Height == 0)
        return -1;
    // Chroma sides are rounded up, as in Init_: a picture 5 wide has chroma rows of 3.
    const int w = int(picture->Width), h = int(picture->Height), cw = (w + 1) / 2, ch = (h + 1) / 2;
    const int pitch = int(picture->PitchY), pitch_uv = int(picture->PitchUV);
    if (w > kMaxSide || h > kMaxSide || pitch < w || pitch_uv < cw)
        return -1;
    if (!d.Init_(w, h, pitch))
        return -1;
    {
        std::lock_guard<std::mutex> lock(d.m_Mutex);
        const uint8_t *y = picture->pY, *u = picture->pU, *v = picture->pV;
        int sy = pitch, suv = pitch_uv;
        // For 5 by 3 with a pitch of 8, luma fills bytes 0 to 14, U starts at 15 and V at 21,
        // ending exactly at the 27 bytes Init_ reserved. With equal pitch the source planes are
        // converted directly, and a wider chroma pitch is passed on as the stride.
        if (pitch != w) {
            // Packed tightly first, then converted from there.
            uint8_t* p = d.m_pPixelsTemp;
            for (int r = 0; r < h; ++r)
                std::memcpy(p + size_t(r) * w, y + size_t(r) * pitch, size_t(w));
            uint8_t* pu = p + size_t(w) * h;
            uint8_t* pv = pu + size_t(cw) * ch;
            for (int r = 0; r < ch; ++r) {
                std::memcpy(pu + size_t(r) * cw, u + size_t(r) * pitch_uv, size_t(cw));
                std::memcpy(pv + size_t(r) * cw, v + size_t(r) * pitch_uv, size_t(cw));
            }
            y = p, u = pu, v = pv, sy = w, suv = cw;
        }
        // RAW is R, G, B in memory, the texture's byte order.
        if (libyuv::I420ToRAW(y, sy, u, suv, v, suv, d.m_pPixels, w * 3, w, h) != 0)
            return -1;
    }
    // Set after the conversion, so a pass started by drawRect cannot show the buffer before a
    // first picture is complete.
    d.m_bHasFrameRecevied = true;
    // Displayed on the main thread; one request in flight is enough.
    if (d.surface && !d.display_pending.exchange(true))
        zt_main_async(&display_work, new std::weak_ptr<Impl>(impl_));
    return 0;
}

void AppleRenderImplView::drawRect()
{
    impl_->Display();
}

// Changes the size between passes, not during one, and requests no redraw itself.
void AppleRenderImplView::SetFrameSize(int width, int height)
{
    std::lock_guard<std::mutex> lock(drawing_mutex());
    if (impl_->surface)
        impl_->surface->SetOffscreenSize(width, height);
}

bool AppleRenderImplView::IsWindowed() const
{
    std::lock_guard<std::mutex> lock(drawing_mutex());
    return impl_->surface && impl_->surface->IsWindowed();
}

// Gives 0 when no surface could be created.
unsigned long AppleRenderImplView::NativeWindow() const
{
    std::lock_guard<std::mutex> lock(drawing_mutex());
    return impl_->surface ? impl_->surface->ChildWindow() : 0;
}

void AppleRenderImplView::EnableReadBack(bool on)
{
    std::lock_guard<std::mutex> lock(drawing_mutex());
    impl_->read_back.enable(on);
}

// Fails until a pass has run with read-back switched on, because EnableReadBack itself captures
// nothing.
bool AppleRenderImplView::ReadLastFrame(std::vector<uint8_t>& rgba, int& width, int& height)
{
    std::lock_guard<std::mutex> lock(drawing_mutex());
    return impl_->read_back.read(rgba, width, height);
}

// Counts presented passes, which can be fewer than the pictures passed to Update, as several may
// share one request. Being atomic, it needs no lock.
int AppleRenderImplView::DisplayCount() const { return impl_->displays.load(); }
