/*
 * Turns decoded three-plane pictures into frames, either flat through its own shader program or
 * dewarped by the fisheye engine, which reads the same three textures. Update and drawRect both
 * end in drawFrame, which makes the context current, does whatever setup is still owed (program,
 * engine, texture storage, layout), draws, presents and gives the context up. A layout request
 * creates the engine if there is none and records a value that Init_ passes on when a picture
 * arrives. Where both mutexes are taken, the class-wide one comes first.
 */
#include "Video/safari/FishEyeAppleRenderImplView.h"

#include <cstdio>
#include <mutex>

// Has to stand before the GL headers: it makes glext.h declare the newer entry points, such as
// glCreateShader, as plain functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "Base/zt_play_log.h"
#include "Video/opengl_common.h"
#include "Video/fisheye/fishEye.h"
#include "Video/safari/SafariRender.h"
#include "Video/zt_gl_surface.h"

namespace {

// Start value of the layout fields: until a layout is asked for, m_preFishEyeType and
// m_curFishEyeType are equal and Init_ sends no mode.
const int kNoDewarping = 41;
const int kMaxSide = 16384;

// All fisheye views draw one at a time.
std::mutex& drawing_mutex()
{
    static std::mutex m;
    return m;
}

const char* const kVertex = "#version 150\n"
                            "in vec2 position;\n"
                            "in vec2 texcoord;\n"
                            "out vec2 v_texcoord;\n"
                            "void main() {\n"
                            "    gl_Position = vec4(position, 0.0, 1.0);\n"
                            "    v_texcoord = texcoord;\n"
                            "}\n";

// Returns 0 on failure and leaves no shader behind. CreateProgram accepts that 0, so setupProgram
// can chain the calls and test the final program alone.
GLuint CreateShader(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    if (!shader)
        return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint CreateProgram(GLuint vs, GLuint fs)
{
    if (!vs || !fs)
        return 0;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace

struct FishEyeAppleRenderImplView::Impl {
    CSafariRender* m_pBaseRender = nullptr;
    // Stands for the context lock: drawing, layout requests and control
    // requests take it; drawing also takes the class-wide mutex first.
    std::mutex lock;
    std::unique_ptr<ZtGlSurface> surface;
    bool m_bIsInitialized = false; // programs, textures and the quad made
    bool setup_failed = false;
    // Set once a picture has been uploaded; until then drawRect has nothing to repeat.
    bool m_bHasFrameRecevied = false;

    GLuint m_nProgram = 0;
    GLuint m_nTextureYUV[3] = {};
    GLint m_nPosition = -1, m_nTexcoord = -1;
    GLint m_YSampler = -1, m_USampler = -1, m_VSampler = -1;
    GLuint VAO = 0, VBO = 0;
    int m_nPicWidth = 0;
    int m_nPicHeight = 0;

    void* m_pFishEyeHandle = nullptr;
    bool engine_ready = false;    // fishEyeInit done with the context current
    int engine_init_layout = kNoDewarping;
    // Last layout sent to the engine; it differs from m_curFishEyeType while a request waits for a
    // picture.
    int m_preFishEyeType = kNoDewarping;
    int m_curFishEyeType = kNoDewarping;
    ztIMAGE_S m_stFishImgIn{};
    ztFISH_OUT_INFO_S m_stFishOutInfo{};
    float m_fWidth = 0;
    float m_fHeight = 0;

    zt_read_back read_back;

    bool setupProgram();
    bool setupTextures();
    bool setupVertices();
    bool InitOpenGL_();
    void Init_(int width, int height);
    void drawPlane(GLint sampler, int unit, const uint8_t* data, int width, int height, int stride);
    int drawFrame(const __ZT_DEC_FRAME_S__* picture);
    void ReleaseEngine();
};

bool FishEyeAppleRenderImplView::Impl::setupProgram()
{
    GLuint vs = CreateShader(GL_VERTEX_SHADER, kVertex);
    GLuint fs = CreateShader(GL_FRAGMENT_SHADER, zt_yuv_fragment_source());
    m_nProgram = CreateProgram(vs, fs);
    // The linked program keeps its attached shaders alive, so this gives up the names and the
    // shaders go with the program.
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    if (!m_nProgram)
        return false;
    m_nPosition = glGetAttribLocation(m_nProgram, "position");
    m_nTexcoord = glGetAttribLocation(m_nProgram, "texcoord");
    m_YSampler = glGetUniformLocation(m_nProgram, "s_textureY");
    m_USampler = glGetUniformLocation(m_nProgram, "s_textureU");
    m_VSampler = glGetUniformLocation(m_nProgram, "s_textureV");
    // A location is -1 when the linked program does not use the name, so the shared fragment
    // source must really use the three samplers for setup to succeed.
    return m_nPosition >= 0 && m_nTexcoord >= 0 && m_YSampler >= 0 && m_USampler >= 0 && m_VSampler >= 0;
}

bool FishEyeAppleRenderImplView::Impl::setupTextures()
{
    // No storage yet: Init_ makes it when the picture size is known. Clamping stops linear
    // filtering from mixing the opposite edge into the picture's border.
    glGenTextures(3, m_nTextureYUV);
    for (int i = 0; i < 3; ++i) {
        if (!m_nTextureYUV[i])
            return false;
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, m_nTextureYUV[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return true;
}

bool FishEyeAppleRenderImplView::Impl::setupVertices()
{
    // Each vertex is x, y, s, t. The corner (-1,-1), bottom left, gets t = 1 and the top corners
    // get t = 0, so the picture's first row, uploaded at t = 0, appears at the top. Four floats
    // make the stride of 16 bytes, with the texture coordinates at byte 8.
    static const float quad[16] = {-1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0, -1, 1, 0, 0};
    glGenVertexArrays(1, &VAO);
    if (!VAO)
        return false;
    glGenBuffers(1, &VBO);
    if (!VBO) {
        glDeleteVertexArrays(1, &VAO);
        VAO = 0;
        return false;
    }
    glBindVertexArray(VAO);
    glBindBuffer(GL_ARRAY_BUFFER, VBO);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(GLuint(m_nPosition));
    glVertexAttribPointer(GLuint(m_nPosition), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(GLuint(m_nTexcoord));
    glVertexAttribPointer(GLuint(m_nTexcoord), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    return true;
}

bool FishEyeAppleRenderImplView::Impl::InitOpenGL_()
{
    glDisable(GL_DITHER);
    if (!setupProgram() || !setupTextures() || !setupVertices())
        return false;
    glUseProgram(m_nProgram);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_bIsInitialized = true;
    return true;
}

// Storage is remade when the picture size changes, but the texture names stay, so the engine,
// given them once in drawFrame, needs no second call after a resize.
void FishEyeAppleRenderImplView::Impl::Init_(int width, int height)
{
    if (width != m_nPicWidth || height != m_nPicHeight) {
        m_nPicWidth = width;
        m_nPicHeight = height;
        // Odd sizes keep their last chroma column and row.
        const int cw = int(zt_chroma_extent(uint32_t(width))), ch = int(zt_chroma_extent(uint32_t(height)));
        const int sizes[3][2] = {{width, height}, {cw, ch}, {cw, ch}};
        for (int i = 0; i < 3; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, m_nTextureYUV[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, sizes[i][0], sizes[i][1], 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        }
    }
    // Reached with a picture only, so a redraw through drawRect keeps the previous layout. Several
    // requests between two pictures collapse into the last one.
    if (m_pFishEyeHandle && engine_ready && m_preFishEyeType != m_curFishEyeType) {
        m_preFishEyeType = m_curFishEyeType;
        fishEyeSetMode(m_pFishEyeHandle, m_curFishEyeType);
    }
}

// Needs m_nProgram in use, since glUniform1i acts on the current program. The row length counts
// pixels, which equal bytes here: with width 1280 and stride 1344, row 1 is read from byte 1344.
// It is set back to 0 so that later uploads do not inherit this stride.
void FishEyeAppleRenderImplView::Impl::drawPlane(GLint sampler, int unit, const uint8_t* data, int width, int height,
                                                 int stride)
{
    glUniform1i(sampler, unit);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, m_nTextureYUV[unit]);
    // Storage was made for this size: only the pixels go up.
    if (width != stride)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, data);
    if (width != stride)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Both mutexes are held by the caller. A null picture redraws what the textures already hold. Once
// MakeCurrent has succeeded, each way out must call Release, which gives the thread back the
// context it had before.
int FishEyeAppleRenderImplView::Impl::drawFrame(const __ZT_DEC_FRAME_S__* picture)
{
    if (!surface)
        return -1;
    int w = 0, h = 0;
    // Before MakeCurrent, because this resizes the child window to its parent, or moves the view
    // offscreen when the parent is gone.
    surface->FollowParent(w, h);
    if (!surface->MakeCurrent())
        return -1;
    // Done here because it needs a current context. One failure is remembered, so later frames
    // return -1 without compiling or logging again.
    if (!m_bIsInitialized && !setup_failed && !InitOpenGL_()) {
        setup_failed = true;
        ZTPLAY_LOG(0, this, "fisheye view: its OpenGL programs cannot be made, nothing is drawn\n");
    }
    if (setup_failed) {
        surface->Release();
        return -1;
    }
    if (float(w) != m_fWidth || float(h) != m_fHeight) {
        glViewport(0, 0, w, h); // reshape
        m_fWidth = float(w);
        m_fHeight = float(h);
    }
    // The picture is not uploaded here, so the textures and m_bHasFrameRecevied stay as they were
    // although the result is 0.
    if (w <= 0 || h <= 0) { // an offscreen view without a size
        surface->Release();
        return 0;
    }
    // The first draw after FishSetMode made the engine, and before Init_ below, which sends a
    // layout only to an initialised engine.
    if (m_pFishEyeHandle && !engine_ready) {
        ztFISH_INTRIC_PARA_S para{1.0f, 1.0f, 1.0f, 0.0f, 0};
        fishEyeInit(m_pFishEyeHandle, &para, engine_init_layout);
        fishEyeSetTextures(m_pFishEyeHandle, m_nTextureYUV);
        engine_ready = true;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(m_nProgram); // the engine leaves its own in use
    if (picture) {
        const int pw = int(picture->Width), ph = int(picture->Height);
        Init_(pw, ph);
        m_bHasFrameRecevied = true;
        // With the default alignment of 4, a plane 5 bytes wide and tightly packed would be read
        // in steps of 8 bytes and come out slanted.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        drawPlane(m_YSampler, 0, picture->pY, pw, ph, int(picture->PitchY));
        // Must match the sizes Init_ used: glTexSubImage2D rejects an area larger than the
        // storage.
        const int cw = int(zt_chroma_extent(uint32_t(pw))), ch = int(zt_chroma_extent(uint32_t(ph)));
        drawPlane(m_USampler, 1, picture->pU, cw, ch, int(picture->PitchUV));
        drawPlane(m_VSampler, 2, picture->pV, cw, ch, int(picture->PitchUV));
    }
    // A core profile context draws nothing without a bound vertex array.
    glBindVertexArray(VAO);
    if (m_pFishEyeHandle) {
        fishEyeSetWindowHeight(m_pFishEyeHandle, h);
        ztFISH_RENDER_RANGE_S range{0.0f, 0.0f, m_fWidth, m_fHeight};
        fishEyeCorrect(m_pFishEyeHandle, &m_stFishImgIn, &m_stFishOutInfo, &range);
    } else {
        glViewport(0, 0, w, h);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUniform1i(m_YSampler, 0);
        glUniform1i(m_USampler, 1);
        glUniform1i(m_VSampler, 2);
        for (int i = 0; i < 3; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, m_nTextureYUV[i]);
        }
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    // Before Present, since the back buffer's content is undefined after a swap. If the read
    // fails, the stored size is left alone.
    if (read_back.on && surface->ReadPixels(read_back.frame, w, h)) {
        read_back.width = w;
        read_back.height = h;
    }
    surface->Present();
    surface->Release();
    return 0;
}

// Lock held, context current nowhere. FollowParent first moves a view
// whose parent window is gone offscreen, so the context is never made
// current on a dead window.
void FishEyeAppleRenderImplView::Impl::ReleaseEngine()
{
    if (!m_pFishEyeHandle)
        return;
    bool current = false;
    // An engine that was never initialised has done no GL work, so it is released without a
    // context. The release also goes ahead when MakeCurrent fails.
    if (surface && engine_ready) {
        int w = 0, h = 0;
        surface->FollowParent(w, h);
        current = surface->MakeCurrent();
    }
    fishEyeRealese(&m_pFishEyeHandle);
    m_pFishEyeHandle = nullptr;
    engine_ready = false;
    if (current)
        surface->Release();
}

FishEyeAppleRenderImplView::FishEyeAppleRenderImplView() : impl_(new Impl) {}

// The engine goes first, while the surface can still make its context current. Both guards unlock
// at the end of the body, before impl_ and the mutex inside it are destroyed.
FishEyeAppleRenderImplView::~FishEyeAppleRenderImplView()
{
    std::lock_guard<std::mutex> all(drawing_mutex());
    std::lock_guard<std::mutex> lock(impl_->lock);
    impl_->ReleaseEngine(); // its inertia thread joined
    // The context takes the program, textures, buffer and vertex array with it.
    impl_->surface.reset();
    impl_->m_bIsInitialized = false;
    impl_->m_bHasFrameRecevied = false;
}

// The caller owns the view. A parent that cannot be used as a window still gives a view, because
// Create falls back to an offscreen surface.
FishEyeAppleRenderImplView* FishEyeAppleRenderImplView::initParent(void* parent_view, CSafariRender* render)
{
    std::unique_ptr<ZtGlSurface> surface = ZtGlSurface::Create(reinterpret_cast<unsigned long>(parent_view));
    if (!surface) {
        ZTPLAY_LOG(0, render, "fisheye view: no OpenGL 3.2 core context\n");
        return nullptr;
    }
    auto* v = new FishEyeAppleRenderImplView;
    v->impl_->m_pBaseRender = render;
    v->impl_->surface = std::move(surface);
    return v;
}

int FishEyeAppleRenderImplView::Update(const __ZT_DEC_FRAME_S__* picture)
{
    if (!picture || !picture->pY || !picture->pU || !picture->pV || picture->Width == 0 || picture->Height == 0)
        return -1;
    const int w = int(picture->Width), h = int(picture->Height);
    // The upload steps through memory by the pitch, so a pitch shorter than its row is refused:
    // width 1920 with PitchY 1900 returns -1.
    if (w > kMaxSide || h > kMaxSide || int(picture->PitchY) < w || int(picture->PitchUV) < int(zt_chroma_extent(uint32_t(w))))
        return -1;
    std::lock_guard<std::mutex> all(drawing_mutex());
    std::lock_guard<std::mutex> lock(impl_->lock);
    return impl_->drawFrame(picture);
}

void FishEyeAppleRenderImplView::drawRect()
{
    std::lock_guard<std::mutex> all(drawing_mutex());
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (impl_->m_bHasFrameRecevied)
        impl_->drawFrame(nullptr);
}

// On the first call, say with layout 5, engine_init_layout takes the old value 41 and
// m_curFishEyeType becomes 5. The next picture initialises the engine with 41, then Init_ sees 41
// against 5 and calls fishEyeSetMode. If creation fails, the recorded layout is unchanged.
int FishEyeAppleRenderImplView::FishSetMode(int layout)
{
    std::lock_guard<std::mutex> all(drawing_mutex());
    std::lock_guard<std::mutex> lock(impl_->lock);
    Impl& d = *impl_;
    if (!d.m_pFishEyeHandle) {
        // Initialised with the layout asked for so far, at the next frame.
        d.m_pFishEyeHandle = fishEyeCreate();
        if (!d.m_pFishEyeHandle)
            return -1;
        d.engine_ready = false;
        d.engine_init_layout = d.m_curFishEyeType;
    }
    d.m_curFishEyeType = layout;
    return 0;
}

// Takes the view's own lock alone, so it waits for a frame of this view but not for other views
// drawing. No context is current during the call.
int FishEyeAppleRenderImplView::FishControl(_FISH_CONTROL_REQ_S_* request)
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (!impl_->m_pFishEyeHandle || !request)
        return -1;
    return fishEyeUIControl(impl_->m_pFishEyeHandle, *request) ? 1 : 0;
}

// Takes effect at the next draw. On a windowed view the value has no effect, as moving offscreen
// overwrites it with the child window's size.
void FishEyeAppleRenderImplView::SetFrameSize(int width, int height)
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    if (impl_->surface)
        impl_->surface->SetOffscreenSize(width, height);
}

// Can change from true to false: a draw that finds the parent window gone moves the view
// offscreen.
bool FishEyeAppleRenderImplView::IsWindowed() const
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    return impl_->surface && impl_->surface->IsWindowed();
}

unsigned long FishEyeAppleRenderImplView::NativeWindow() const
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    return impl_->surface ? impl_->surface->ChildWindow() : 0;
}

void FishEyeAppleRenderImplView::EnableReadBack(bool on)
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    impl_->read_back.enable(on);
}

bool FishEyeAppleRenderImplView::ReadLastFrame(std::vector<uint8_t>& rgba, int& width, int& height)
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    return impl_->read_back.read(rgba, width, height);
}

// The pointer stays valid until the view is destroyed, but the lock no longer covers it after the
// return.
void* FishEyeAppleRenderImplView::EngineForTest() const
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    return impl_->m_pFishEyeHandle;
}
