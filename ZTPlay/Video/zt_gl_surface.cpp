#include "Video/zt_gl_surface.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "Video/zt_x_player.h"

namespace {

// --- EGL --------------------------------------------------------------------

bool has_extension(const char* list, const char* name)
{
    if (!list)
        return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    }
    return false;
}

EGLDisplay platform_display(EGLenum platform, void* native)
{
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (platform == EGL_PLATFORM_SURFACELESS_MESA && !has_extension(client, "EGL_MESA_platform_surfaceless"))
        return EGL_NO_DISPLAY;
    if (platform == EGL_PLATFORM_X11_KHR && !has_extension(client, "EGL_KHR_platform_x11") &&
        !has_extension(client, "EGL_EXT_platform_x11"))
        return eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(native));
    auto get = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    return get ? get(platform, native, nullptr) : EGL_NO_DISPLAY;
}

void prepare_driver()
{
    // llvmpipe keeps one rasterizer per display, shared by all its contexts
    // under one lock; with a thread per core behind it, every tile's small
    // draw wakes them all and joins them on a barrier. The draws of a
    // display are one at a time anyway: one thread does them. (None, the
    // drawing thread rasterizing itself, would save the hand-over too; not
    // measured apart.) Hardware drivers do not read it.
    static std::once_flag once;
    std::call_once(once, [] { setenv("LP_NUM_THREADS", "1", 0); });
}

// One display for every offscreen surface of the process. It is never
// terminated: eglTerminate would pull it from under the other surfaces.
EGLDisplay offscreen_display()
{
    static EGLDisplay display = [] {
        prepare_driver();
        EGLDisplay d = platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) {
            d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (d != EGL_NO_DISPLAY && !eglInitialize(d, nullptr, nullptr))
                d = EGL_NO_DISPLAY;
        }
        return d;
    }();
    return display;
}

// A connection of the player and its EGL display, opened when a windowed
// surface first needs it and kept for the process; null while no X server
// can be reached (tried again at the next windowed surface).
// The EGL display of each player X connection, opened when a windowed
// surface first uses the connection and kept for the process.
struct PlayerEgl {
    std::mutex m;
    EGLDisplay egl[zt_x::kMaxPlayerConnections] = {};
};

PlayerEgl& player_egl()
{
    static PlayerEgl p;
    return p;
}

EGLDisplay egl_of(const zt_x::Connection& c)
{
    if (!c.x || c.slot < 0 || c.slot >= zt_x::kMaxPlayerConnections)
        return EGL_NO_DISPLAY;
    PlayerEgl& p = player_egl();
    std::lock_guard<std::mutex> lock(p.m);
    EGLDisplay& d = p.egl[c.slot];
    if (d == EGL_NO_DISPLAY) {
        prepare_driver();
        EGLDisplay opened = platform_display(EGL_PLATFORM_X11_KHR, c.x);
        if (opened != EGL_NO_DISPLAY && eglInitialize(opened, nullptr, nullptr))
            d = opened;
    }
    return d;
}

EGLContext create_context(EGLDisplay display, EGLConfig config, bool compatibility)
{
    eglBindAPI(EGL_OPENGL_API);
    const EGLint core[] = {EGL_CONTEXT_MAJOR_VERSION,
                           3,
                           EGL_CONTEXT_MINOR_VERSION,
                           2,
                           EGL_CONTEXT_OPENGL_PROFILE_MASK,
                           EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                           EGL_NONE};
    // No version asked: the highest the driver offers with the fixed-function
    // pipeline still there (framebuffer objects included, for offscreen).
    const EGLint compat[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // Mesa's software driver writes process-wide state while it sets up a
    // context, locked only per EGL display; views on different displays of
    // the pool are created from several threads at once (a grid starting).
    static std::mutex create_mutex;
    std::lock_guard<std::mutex> lock(create_mutex);
    return eglCreateContext(display, config, EGL_NO_CONTEXT, compatibility ? compat : core);
}

} // namespace

struct ZtGlSurface::Impl {
    ZtGlSurface::Options options;
    // Windowed state.
    Display* x = nullptr;
    int x_slot = -1; // the pool connection this surface uses
    Window parent = 0;
    Window child = 0;
    Colormap colormap = 0;
    int child_width = 0;
    int child_height = 0;
    bool windowed = false;
    bool watched = false;
    bool parent_hidden = false;
    // As the raster surface's: the parent is asked for again only after the
    // watch counted an event that may change its size or viewability.
    std::atomic<unsigned> parent_changes{0};
    unsigned changes_seen = 0;
    bool parent_known = false;

    EGLDisplay display = EGL_NO_DISPLAY; // shared, never terminated here
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface window_surface = EGL_NO_SURFACE;
    EGLSurface pbuffer = EGL_NO_SURFACE; // only without surfaceless contexts
    bool surfaceless = false;
    bool interval_set = false;

    // A desktop GL context the calling thread had before MakeCurrent (the
    // toolkit's, on its own thread): put back by Release.
    EGLDisplay prev_display = EGL_NO_DISPLAY;
    EGLSurface prev_draw = EGL_NO_SURFACE;
    EGLSurface prev_read = EGL_NO_SURFACE;
    EGLContext prev_context = EGL_NO_CONTEXT;

    // Offscreen framebuffer.
    int off_width = 0;
    int off_height = 0;
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
    int fbo_width = 0;
    int fbo_height = 0;

    ~Impl();
    bool OpenWindow(unsigned long parent_window);
    bool OpenOffscreen();
    bool OffscreenTarget(); // surfaceless or pbuffer on the current display
    void CloseX();
    void MoveOffscreen();
    void BindFramebuffer();
    EGLSurface DrawSurface() const { return windowed ? window_surface : pbuffer; }
};

ZtGlSurface::Impl::~Impl()
{
    if (watched)
        zt_x::Unwatch(this);
    if (display != EGL_NO_DISPLAY) {
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context); // frees its framebuffer objects too
        if (window_surface != EGL_NO_SURFACE)
            eglDestroySurface(display, window_surface);
        if (pbuffer != EGL_NO_SURFACE)
            eglDestroySurface(display, pbuffer);
    }
    CloseX();
    zt_x::Release(x_slot);
}

void ZtGlSurface::Impl::CloseX()
{
    if (!x)
        return;
    if (child)
        XDestroyWindow(x, child); // already gone with a destroyed parent: error ignored
    if (colormap)
        XFreeColormap(x, colormap);
    XFlush(x);
    x = nullptr;
    child = 0;
    colormap = 0;
}

bool ZtGlSurface::Impl::OffscreenTarget()
{
    surfaceless = has_extension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    if (surfaceless)
        return true;
    const EGLint attrs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    pbuffer = eglCreatePbufferSurface(display, config, attrs);
    return pbuffer != EGL_NO_SURFACE;
}

bool ZtGlSurface::Impl::OpenWindow(unsigned long parent_window)
{
    // XIDs have the top three bits clear: anything else is no window (a
    // pointer handed in by mistake, for instance) and is not sent to the server.
    if (parent_window == 0 || parent_window > 0x1FFFFFFFUL)
        return false;
    zt_x::Connection shared = zt_x::Acquire();
    if (!shared.x)
        return false;
    x_slot = shared.slot;
    EGLDisplay egl = egl_of(shared);
    if (egl == EGL_NO_DISPLAY)
        return false;
    x = shared.x;
    display = egl;
    parent = parent_window;

    XWindowAttributes wa;
    if (!XGetWindowAttributes(x, parent, &wa)) {
        display = EGL_NO_DISPLAY;
        x = nullptr;
        return false;
    }

    const EGLint want[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                           EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig configs[64];
    EGLint n = 0;
    eglChooseConfig(display, want, configs, 64, &n);
    // A visual of the parent's depth: a child of another depth would need a
    // compositor to be seen.
    XVisualInfo* visual = nullptr;
    for (int pass = 0; pass < 2 && !visual; ++pass) {
        for (EGLint i = 0; i < n && !visual; ++i) {
            EGLint id = 0;
            if (!eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &id) || id == 0)
                continue;
            XVisualInfo tmpl;
            std::memset(&tmpl, 0, sizeof tmpl);
            tmpl.visualid = VisualID(id);
            int count = 0;
            XVisualInfo* vi = XGetVisualInfo(x, VisualIDMask, &tmpl, &count);
            if (vi && (pass == 1 || vi->depth == wa.depth)) {
                visual = vi;
                config = configs[i];
            } else if (vi) {
                XFree(vi);
            }
        }
    }
    if (!visual) {
        display = EGL_NO_DISPLAY;
        x = nullptr;
        return false;
    }
    colormap = XCreateColormap(x, wa.root, visual->visual, AllocNone);
    XSetWindowAttributes swa;
    std::memset(&swa, 0, sizeof swa);
    swa.colormap = colormap;
    swa.border_pixel = 0;
    swa.background_pixel = BlackPixel(x, DefaultScreen(x));
    // No input selected: mouse and keys go on to the client's widget.
    child_width = wa.width > 0 ? wa.width : 1;
    child_height = wa.height > 0 ? wa.height : 1;
    child = XCreateWindow(x, parent, 0, 0, unsigned(child_width), unsigned(child_height), 0, visual->depth,
                          InputOutput, visual->visual, CWColormap | CWBorderPixel | CWBackPixel, &swa);
    XFree(visual);
    XMapWindow(x, child);
    // A parent destroyed meanwhile leaves no child: ask the server.
    Window root = 0;
    int cx = 0, cy = 0;
    unsigned cw = 0, ch = 0, border = 0, depth = 0;
    if (!child || !XGetGeometry(x, child, &root, &cx, &cy, &cw, &ch, &border, &depth)) {
        display = EGL_NO_DISPLAY;
        CloseX();
        return false;
    }
    window_surface = eglCreateWindowSurface(display, config, EGLNativeWindowType(child), nullptr);
    if (window_surface == EGL_NO_SURFACE) {
        display = EGL_NO_DISPLAY;
        CloseX();
        return false;
    }
    context = create_context(display, config, options.compatibility);
    if (context == EGL_NO_CONTEXT) {
        eglDestroySurface(display, window_surface);
        window_surface = EGL_NO_SURFACE;
        display = EGL_NO_DISPLAY;
        CloseX();
        return false;
    }
    windowed = true;
    // Watched with or without an expose hook, for the parent's changes.
    watched = zt_x::Watch({this, parent, child, child_width, child_height, nullptr, nullptr, &parent_changes});
    return true;
}

bool ZtGlSurface::Impl::OpenOffscreen()
{
    display = offscreen_display();
    if (display == EGL_NO_DISPLAY)
        return false;
    eglBindAPI(EGL_OPENGL_API);
    const EGLint want[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                           EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLint n = 0;
    if (!eglChooseConfig(display, want, &config, 1, &n) || n < 1)
        return false;
    context = create_context(display, config, options.compatibility);
    if (context == EGL_NO_CONTEXT)
        return false;
    return OffscreenTarget();
}

void ZtGlSurface::Impl::BindFramebuffer()
{
    if (windowed) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (off_width > 0 && off_height > 0 && (off_width != fbo_width || off_height != fbo_height)) {
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &color);
            glGenRenderbuffers(1, &depth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        // No alpha, like the child window: read-backs match byte for byte.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, off_width, off_height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, off_width, off_height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            fbo_width = off_width;
            fbo_height = off_height;
        } else {
            fbo_width = fbo_height = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void ZtGlSurface::Impl::MoveOffscreen()
{
    // The parent went away and took our child with it. Carry on at the last
    // size so the owner's pictures still have somewhere to go. The context
    // is current nowhere: Mesa must not look at the dead window again.
    off_width = child_width;
    off_height = child_height;
    if (watched) {
        zt_x::Unwatch(this);
        watched = false;
    }
    windowed = false;
    child = 0;
    if (!OffscreenTarget())
        off_width = off_height = 0;
    eglDestroySurface(display, window_surface);
    window_surface = EGL_NO_SURFACE;
}

ZtGlSurface::ZtGlSurface(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ZtGlSurface::~ZtGlSurface() = default;

void ZtGlSurface::PrepareDriver() { prepare_driver(); }

void ZtGlSurface::KeepDriverLoaded() { offscreen_display(); }

bool ZtGlSurface::IsSoftwareRenderer()
{
    static const bool software = [] {
        // On a thread of its own: the caller's thread may have a context of
        // the toolkit's current, which this must not disturb.
        bool yes = true;
        std::thread([&yes] {
            std::unique_ptr<ZtGlSurface> probe = Create(0);
            if (!probe || !probe->MakeCurrent())
                return; // no context at all: no GL to prefer
            const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const std::string renderer = name ? name : "";
            yes = renderer.empty() || renderer.find("llvmpipe") != std::string::npos ||
                  renderer.find("softpipe") != std::string::npos ||
                  renderer.find("Software Rasterizer") != std::string::npos;
            probe->Release();
        }).join();
        return yes;
    }();
    return software;
}

std::unique_ptr<ZtGlSurface> ZtGlSurface::Create(unsigned long parent_window)
{
    return Create(parent_window, Options());
}

std::unique_ptr<ZtGlSurface> ZtGlSurface::Create(unsigned long parent_window, const Options& options)
{
    std::unique_ptr<Impl> impl(new Impl);
    impl->options = options;
    if (!impl->OpenWindow(parent_window)) {
        impl.reset(new Impl);
        impl->options = options;
        if (!impl->OpenOffscreen())
            return nullptr;
    }
    return std::unique_ptr<ZtGlSurface>(new ZtGlSurface(std::move(impl)));
}

bool ZtGlSurface::MakeCurrent()
{
    Impl& d = *impl_;
    // The API binding is per thread, and pool threads never bound one.
    eglBindAPI(EGL_OPENGL_API);
    EGLContext prev = eglGetCurrentContext();
    if (prev != EGL_NO_CONTEXT && prev != d.context) {
        d.prev_display = eglGetCurrentDisplay();
        d.prev_draw = eglGetCurrentSurface(EGL_DRAW);
        d.prev_read = eglGetCurrentSurface(EGL_READ);
        d.prev_context = prev;
    }
    EGLSurface s = d.DrawSurface();
    if (!eglMakeCurrent(d.display, s, s, d.context)) {
        d.prev_context = EGL_NO_CONTEXT;
        return false;
    }
    if (d.windowed && !d.interval_set) {
        eglSwapInterval(d.display, d.options.swap_interval);
        d.interval_set = true;
    }
    d.BindFramebuffer();
    return true;
}

void ZtGlSurface::Release()
{
    Impl& d = *impl_;
    eglBindAPI(EGL_OPENGL_API);
    if (d.prev_context != EGL_NO_CONTEXT &&
        eglMakeCurrent(d.prev_display, d.prev_draw, d.prev_read, d.prev_context)) {
        d.prev_context = EGL_NO_CONTEXT;
        return;
    }
    d.prev_context = EGL_NO_CONTEXT;
    eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void ZtGlSurface::FollowParent(int& width, int& height)
{
    Impl& d = *impl_;
    if (d.windowed) {
        // First whether the watch is behind, then its count (see the raster
        // surface): without a change since the last answer, nothing to ask.
        const bool behind = !d.watched || zt_x::WatchBehind();
        const unsigned changes = d.parent_changes.load();
        if (d.parent_known && !behind && changes == d.changes_seen) {
            width = d.child_width;
            height = d.child_height;
            return;
        }
        // One round trip for the size and whether anything drawn is seen.
        XWindowAttributes wa;
        if (XGetWindowAttributes(d.x, d.parent, &wa)) {
            d.changes_seen = changes;
            d.parent_known = true;
            const unsigned pw = unsigned(std::max(wa.width, 1)), ph = unsigned(std::max(wa.height, 1));
            d.parent_hidden = wa.map_state != IsViewable;
            if (int(pw) != d.child_width || int(ph) != d.child_height) {
                XResizeWindow(d.x, d.child, pw, ph);
                // Mesa reads the window's size when the context is made
                // current: the server must have resized it by then.
                XSync(d.x, False);
                d.child_width = int(pw);
                d.child_height = int(ph);
            }
            width = d.child_width;
            height = d.child_height;
            return;
        }
        d.MoveOffscreen();
    }
    width = d.off_width;
    height = d.off_height;
}

void ZtGlSurface::SetOffscreenSize(int width, int height)
{
    impl_->off_width = width > 0 ? width : 0;
    impl_->off_height = height > 0 ? height : 0;
}

void ZtGlSurface::Present()
{
    Impl& d = *impl_;
    if (d.windowed)
        eglSwapBuffers(d.display, d.window_surface);
    else
        glFlush();
}

bool ZtGlSurface::ReadPixels(std::vector<uint8_t>& rgba, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> bottom_up(row * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (impl_->windowed)
        glReadBuffer(GL_BACK);
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    if (glGetError() != GL_NO_ERROR)
        return false;
    rgba.resize(bottom_up.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[size_t(y) * row], &bottom_up[size_t(height - 1 - y) * row], row);
    return true;
}

bool ZtGlSurface::IsWindowed() const { return impl_->windowed; }

bool ZtGlSurface::IsHidden() const { return impl_->windowed && impl_->parent_hidden; }

void* ZtGlSurface::NativeContext() const { return impl_->context; }

unsigned long ZtGlSurface::ChildWindow() const { return impl_->windowed ? impl_->child : 0; }

void ZtGlSurface::SetExposeHook(void (*hook)(void*), void* user)
{
    Impl& d = *impl_;
    if (d.watched)
        zt_x::SetWatchHook(&d, hook, user);
}
