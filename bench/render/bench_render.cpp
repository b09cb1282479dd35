// Render time per 1080p I420 picture through the desktop renderer's OpenGL
// view (CAppleRender) on Mesa llvmpipe, against a plain EGL program doing
// the same work in the same run: three glTexSubImage2D plane uploads, one
// YUV-to-RGB quad, and a present. Offscreen always (surfaceless EGL and a
// framebuffer object); into a 1920 x 1080 X window as well when DISPLAY
// names a server (run under xvfb-run -a -s "-screen 0 1920x1080x24").
// Both sides draw with GL (the view is made to, ZT_PLAY_RENDER=gl, unless
// set otherwise) on the same rasterizer threads: the player's choice of
// them per display holds for the whole process, so the plain program gets
// the same; what each side's display was opened with is printed
// ("like_with_like"), with the rasterizer threads the process then held. What the view draws by default on this GL (raster on
// a software renderer) is timed in a child process of its own and printed
// beside, not judged against the GL reference.
// Usage: bench_render [pictures per run, default 40]. Last line: one JSON
// object; "ratio_*" is our time per picture over the plain program's, best
// of three runs each. Window figures include the X server taking the
// images in (Mesa's software path sends every frame as an image), so they
// move with the load of the machine more than the offscreen ones.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "Video/apple/AppleRender.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRuns = 3;
std::string g_renderer = "unknown";

using Clock = std::chrono::steady_clock;

// Mesa's rasterizer threads of this process (named llvmpipe-N).
int rasterizer_threads()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            char path[300], comm[32] = {0};
            std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", e->d_name);
            if (FILE* f = std::fopen(path, "r")) {
                if (std::fgets(comm, sizeof comm, f) && std::strncmp(comm, "llvmpipe", 8) == 0)
                    ++n;
                std::fclose(f);
            }
        }
        closedir(d);
    }
    return n;
}
int g_threads_ours = -1, g_threads_plain = -1;
// The rasterizer threads a display starts with, as Mesa reads it when each
// side opens its display ("" for one a core).
std::string g_lp_ours, g_lp_plain;
std::string lp_num_threads()
{
    const char* v = std::getenv("LP_NUM_THREADS");
    return v ? v : "";
}

// One picture with a moving gradient, so no upload is a repeat of the last.
struct Picture {
    std::vector<uint8_t> mem;
    __ZT_PICTURE_S__* pic() { return reinterpret_cast<__ZT_PICTURE_S__*>(mem.data()); }
};

Picture make_picture(int shift)
{
    const int cw = kWidth / 2, ch = kHeight / 2;
    Picture p;
    p.mem.assign(ZT_PICTURE_HEAD_LEN + size_t(kWidth) * kHeight * 3 / 2, 0);
    __ZT_PICTURE_S__* pic = p.pic();
    pic->Dec.pY = p.mem.data() + ZT_PICTURE_HEAD_LEN;
    pic->Dec.pU = pic->Dec.pY + size_t(kWidth) * kHeight;
    pic->Dec.pV = pic->Dec.pU + size_t(cw) * ch;
    pic->Dec.Width = kWidth;
    pic->Dec.Height = kHeight;
    pic->Dec.PitchY = kWidth;
    pic->Dec.PitchUV = cw;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pic->Dec.pY[size_t(y) * kWidth + x] = uint8_t(x + y + shift);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            pic->Dec.pU[size_t(y) * cw + x] = uint8_t(x - shift);
            pic->Dec.pV[size_t(y) * cw + x] = uint8_t(y + shift);
        }
    return p;
}

// --- ours ---------------------------------------------------------------

// Milliseconds per picture; the last picture is read back, which waits for
// every queued frame to finish, so lazy rendering is paid for in full.
double ours(std::vector<Picture>& pictures, Window parent, int n, bool& windowed)
{
    CAppleRender render(reinterpret_cast<void*>(parent), false, nullptr, nullptr);
    MacRenderImplView* view = render.GetImplView();
    windowed = view->IsWindowed();
    if (!parent) {
        view->SetFrameSize(kWidth, kHeight);
        view->reshape();
    }
    bool rendered = false;
    render.Update(pictures[0].pic(), rendered, nullptr); // programs, textures
    g_lp_ours = lp_num_threads();
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        if (i == n - 1)
            view->EnableReadBack(true);
        render.Update(pictures[size_t(i) % pictures.size()].pic(), rendered, nullptr);
    }
    auto t1 = Clock::now();
    g_threads_ours = std::max(g_threads_ours, rasterizer_threads());
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!view->ReadLastFrame(rgba, w, h) || w != kWidth || h != kHeight)
        std::fprintf(stderr, "our view drew no %dx%d frame\n", kWidth, kHeight);
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / n;
}

// --- the plain EGL program -------------------------------------------------

const char* const kVs = "#version 150\n"
                        "in vec2 position; in vec2 texcoord; out vec2 v;\n"
                        "void main() { gl_Position = vec4(position, 0.0, 1.0); v = texcoord; }\n";
const char* const kFs = "#version 150\n"
                        "in vec2 v; uniform sampler2D ty, tu, tv; out vec4 c;\n"
                        "void main() {\n"
                        "  float y = texture(ty, v).r, u = texture(tu, v).r - 0.5, w = texture(tv, v).r - 0.5;\n"
                        "  c = vec4(y + 1.403 * w, y - 0.344 * u - 0.714 * w, y + 1.770 * u, 1.0);\n"
                        "}\n";

GLuint shader(GLenum type, const char* src)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

struct Plain {
    EGLDisplay dpy = EGL_NO_DISPLAY;
    EGLContext ctx = EGL_NO_CONTEXT;
    EGLSurface surf = EGL_NO_SURFACE;
    Display* x = nullptr;
    Window win = 0;
    GLuint fbo = 0, rb = 0, prog = 0, vao = 0, vbo = 0, tex[3] = {0, 0, 0};

    bool open(Window parent)
    {
        auto get = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!get)
            return false;
        if (parent) {
            x = XOpenDisplay(nullptr);
            if (!x)
                return false;
            dpy = get(EGL_PLATFORM_X11_KHR, x, nullptr);
        } else {
            dpy = get(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
        g_lp_plain = lp_num_threads();
        if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr))
            return false;
        eglBindAPI(EGL_OPENGL_API);
        const EGLint want[] = {EGL_SURFACE_TYPE, parent ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
        EGLConfig cfg;
        EGLint n = 0;
        if (!eglChooseConfig(dpy, want, &cfg, 1, &n) || n < 1)
            return false;
        if (parent) {
            EGLint vid = 0;
            eglGetConfigAttrib(dpy, cfg, EGL_NATIVE_VISUAL_ID, &vid);
            XVisualInfo tmpl{};
            tmpl.visualid = VisualID(vid);
            int count = 0;
            XVisualInfo* vi = XGetVisualInfo(x, VisualIDMask, &tmpl, &count);
            if (!vi)
                return false;
            XSetWindowAttributes swa{};
            swa.colormap = XCreateColormap(x, DefaultRootWindow(x), vi->visual, AllocNone);
            win = XCreateWindow(x, parent, 0, 0, kWidth, kHeight, 0, vi->depth, InputOutput, vi->visual,
                                CWColormap | CWBorderPixel, &swa);
            XFree(vi);
            XMapWindow(x, win);
            XSync(x, False);
            surf = eglCreateWindowSurface(dpy, cfg, EGLNativeWindowType(win), nullptr);
            if (surf == EGL_NO_SURFACE)
                return false;
        }
        const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2,
                                EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        ctx = eglCreateContext(dpy, cfg, EGL_NO_CONTEXT, attrs);
        if (ctx == EGL_NO_CONTEXT || !eglMakeCurrent(dpy, surf, surf, ctx))
            return false;
        if (const GLubyte* r = glGetString(GL_RENDERER))
            g_renderer = reinterpret_cast<const char*>(r);
        if (parent) {
            eglSwapInterval(dpy, 0);
        } else {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, kWidth, kHeight);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
        }
        glViewport(0, 0, kWidth, kHeight);
        prog = glCreateProgram();
        glAttachShader(prog, shader(GL_VERTEX_SHADER, kVs));
        glAttachShader(prog, shader(GL_FRAGMENT_SHADER, kFs));
        glLinkProgram(prog);
        glUseProgram(prog);
        const float quad[16] = {-1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0, -1, 1, 0, 0};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        GLint pos = glGetAttribLocation(prog, "position"), tc = glGetAttribLocation(prog, "texcoord");
        glEnableVertexAttribArray(GLuint(pos));
        glVertexAttribPointer(GLuint(pos), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glEnableVertexAttribArray(GLuint(tc));
        glVertexAttribPointer(GLuint(tc), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
        const char* names[3] = {"ty", "tu", "tv"};
        glGenTextures(3, tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int i = 0; i < 3; ++i) {
            glUniform1i(glGetUniformLocation(prog, names[i]), i);
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, tex[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            int w = i ? kWidth / 2 : kWidth, h = i ? kHeight / 2 : kHeight;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        }
        return glGetError() == GL_NO_ERROR;
    }

    void frame(const __ZT_DEC_FRAME_S__& d)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        const uint8_t* planes[3] = {d.pY, d.pU, d.pV};
        for (int i = 0; i < 3; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, tex[i]);
            int w = i ? kWidth / 2 : kWidth, h = i ? kHeight / 2 : kHeight;
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RED, GL_UNSIGNED_BYTE, planes[i]);
        }
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        if (surf != EGL_NO_SURFACE)
            eglSwapBuffers(dpy, surf);
        else
            glFlush();
    }

    ~Plain()
    {
        if (dpy != EGL_NO_DISPLAY) {
            eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (ctx != EGL_NO_CONTEXT)
                eglDestroyContext(dpy, ctx);
            if (surf != EGL_NO_SURFACE)
                eglDestroySurface(dpy, surf);
            if (x)
                eglTerminate(dpy);
        }
        if (x) {
            if (win)
                XDestroyWindow(x, win);
            XCloseDisplay(x);
        }
    }
};

double plain(std::vector<Picture>& pictures, Window parent, int n, bool& ok)
{
    Plain p;
    ok = p.open(parent);
    if (!ok)
        return 0;
    p.frame(pictures[0].pic()->Dec);
    auto t0 = Clock::now();
    std::vector<uint8_t> last(size_t(kWidth) * kHeight * 4);
    for (int i = 0; i < n; ++i) {
        p.frame(pictures[size_t(i) % pictures.size()].pic()->Dec);
        if (i == n - 1) // the same wait for the queued frames as ours
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, last.data());
    }
    auto t1 = Clock::now();
    g_threads_plain = std::max(g_threads_plain, rasterizer_threads());
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / n;
}

// Our view as it draws by default, in a child with ZT_PLAY_RENDER as the
// caller had it: milliseconds per picture offscreen, best of the runs; -1
// when the child failed.
double ours_default(const char* self, int n, const char* caller_render)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (caller_render)
            setenv("ZT_PLAY_RENDER", caller_render, 1);
        else
            unsetenv("ZT_PLAY_RENDER");
        std::string count = std::to_string(n);
        execl(self, self, count.c_str(), "--default-view", (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t got;
    while ((got = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(out.c_str(), "%lf", &ms) != 1)
        return -1;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    int n = argc > 1 ? std::max(2, std::atoi(argv[1])) : 40;
    std::vector<Picture> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(make_picture(i * 7));
    if (argc > 2 && std::strcmp(argv[2], "--default-view") == 0) {
        double best = 1e9;
        bool w = false;
        for (int run = 0; run < kRuns; ++run)
            best = std::min(best, ours(pictures, 0, n, w));
        std::printf("%.3f\n", best);
        return 0;
    }
    const char* caller_render = std::getenv("ZT_PLAY_RENDER");
    const std::string caller_render_copy = caller_render ? caller_render : "";
    setenv("ZT_PLAY_RENDER", caller_render ? caller_render : "gl", 1);

    Display* x = XOpenDisplay(nullptr);
    Window parent = 0;
    if (x) {
        parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, kWidth, kHeight, 0, 0, 0);
        XMapWindow(x, parent);
        XSync(x, False);
    }

    double best_ours_off = 1e9, best_plain_off = 1e9, best_ours_win = 1e9, best_plain_win = 1e9;
    bool plain_ok = true, windowed = false;
    for (int run = 0; run < kRuns; ++run) {
        bool w = false, ok = false;
        double a = ours(pictures, 0, n, w);
        double b = plain(pictures, 0, n, ok);
        plain_ok = plain_ok && ok;
        best_ours_off = std::min(best_ours_off, a);
        best_plain_off = std::min(best_plain_off, b);
        std::fprintf(stderr, "run %d offscreen: ours %.2f ms, plain EGL %.2f ms\n", run + 1, a, b);
        if (parent) {
            double c = ours(pictures, parent, n, windowed);
            double d = plain(pictures, parent, n, ok);
            plain_ok = plain_ok && ok;
            best_ours_win = std::min(best_ours_win, c);
            best_plain_win = std::min(best_plain_win, d);
            std::fprintf(stderr, "run %d window: ours %.2f ms, plain EGL %.2f ms\n", run + 1, c, d);
        }
    }
    if (x) {
        XDestroyWindow(x, parent);
        XCloseDisplay(x);
    }

    const double default_ms = ours_default("/proc/self/exe", n, caller_render ? caller_render_copy.c_str() : nullptr);
    const bool like = g_lp_ours == g_lp_plain;
    std::fprintf(stderr,
                 "rasterizer threads per display: ours %s, plain EGL %s (%d and %d llvmpipe threads in the process); "
                 "the view as it draws by default %.2f ms\n",
                 g_lp_ours.empty() ? "one a core" : g_lp_ours.c_str(),
                 g_lp_plain.empty() ? "one a core" : g_lp_plain.c_str(), g_threads_ours, g_threads_plain, default_ms);

    std::string renderer;
    for (char c : g_renderer)
        if (c != '"' && c != '\\')
            renderer += c;
    std::printf("{\"bench\":\"render_1080p\",\"pictures\":%d,\"runs\":%d,\"renderer\":\"%s\","
                "\"ours_offscreen_ms\":%.3f,\"plain_egl_offscreen_ms\":%.3f,\"ratio_offscreen\":%.3f",
                n, kRuns, renderer.c_str(), best_ours_off, best_plain_off,
                best_plain_off > 0 ? best_ours_off / best_plain_off : 0.0);
    if (parent && windowed)
        std::printf(",\"ours_window_ms\":%.3f,\"plain_egl_window_ms\":%.3f,\"ratio_window\":%.3f", best_ours_win,
                    best_plain_win, best_plain_win > 0 ? best_ours_win / best_plain_win : 0.0);
    else
        std::printf(",\"window\":null");
    std::printf(",\"view_render\":\"%s\",\"lp_num_threads_ours\":\"%s\",\"lp_num_threads_plain\":\"%s\","
                "\"llvmpipe_threads_ours\":%d,\"llvmpipe_threads_plain\":%d,"
                "\"like_with_like\":%s,\"ours_default_view_offscreen_ms\":%.3f",
                std::getenv("ZT_PLAY_RENDER"), g_lp_ours.c_str(), g_lp_plain.c_str(), g_threads_ours, g_threads_plain,
                like ? "true" : "false", default_ms);
    std::printf(",\"reference_ok\":%s}\n", plain_ok ? "true" : "false");
    return plain_ok && like ? 0 : 1;
}
