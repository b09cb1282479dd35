// Helpers of the fisheye tests: a square fisheye picture made by ffmpeg
// (testsrc2 with a grid, through v360 to yuv420p), an offscreen OpenGL 3.2
// core context with the picture's planes as textures, a replaceable clock,
// and the dump that the numpy reference reads.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "Video/fisheye/fishEye.h"
#include "ZTPlay.h"
#include "Video/fisheye/fish_clock.h"
#include "Video/fisheye/fish_correct.h"
#include "Video/fisheye/fish_ctrl.h"
#include "Video/zt_gl_surface.h"
#include "zt_media_fixture.h"

namespace fish_test {

using namespace zt_test;

struct Planes {
    int width = 0, height = 0;
    std::vector<uint8_t> yuv; // Y, then U, then V, tightly packed
    const uint8_t* y() const { return yuv.data(); }
    const uint8_t* u() const { return yuv.data() + size_t(width) * height; }
    const uint8_t* v() const { return u() + size_t((width + 1) / 2) * ((height + 1) / 2); }
};

inline std::string fisheye_filter(int size)
{
    return "v360=input=e:output=fisheye:w=" + std::to_string(size) + ":h=" + std::to_string(size);
}

inline std::string fisheye_source() { return "testsrc2=s=1024x512,drawgrid=w=32:h=32:t=3:c=white"; }

// One picture of the square fisheye test pattern.
inline Planes fisheye_planes(int size)
{
    Planes p;
    p.width = p.height = size;
    std::string path = cache_dir() + "/fisheye_" + std::to_string(size) + ".yuv";
    cached_file(path, [&](const std::string& tmp) {
        return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i " +
                           shell_quote(fisheye_source()) + " -vf " + shell_quote(fisheye_filter(size)) +
                           " -frames:v 1 -pix_fmt yuv420p -f rawvideo " + shell_quote(tmp));
    });
    p.yuv = read_file(path);
    return p;
}

// The 480 pixel fisheye clip of the live tests: ten H.264 frames (lossless,
// a key frame every five) and ffmpeg's decode of its last picture, which a
// view shows after the clip.
inline void fisheye_clip(int size, std::vector<AccessUnit>& aus, Planes& last)
{
    std::string es = cache_dir() + "/fisheye_480.h264";
    ASSERT_TRUE(cached_file(es, [&](const std::string& tmp) {
        return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i " + shell_quote(fisheye_source()) +
                           " -vf " + shell_quote(fisheye_filter(size)) +
                           " -frames:v 10 -pix_fmt yuv420p -c:v libx264 -qp 0 -bf 0 -g 5 -f h264 " + shell_quote(tmp));
    }));
    aus = load_access_units(es, Codec::H264);
    ASSERT_EQ(aus.size(), 10u);
    std::string yuv = cache_dir() + "/fisheye_480_decoded_all.yuv";
    ASSERT_TRUE(cached_file(yuv, [&](const std::string& tmp) {
        return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + shell_quote(es) +
                           " -f rawvideo -pix_fmt yuv420p " + shell_quote(tmp));
    }));
    last.width = last.height = size;
    std::vector<uint8_t> all = read_file(yuv);
    const size_t one = size_t(size) * size * 3 / 2;
    ASSERT_EQ(all.size(), one * 10);
    last.yuv.assign(all.end() - long(one), all.end());
}

// Feeds the clip to a live instance, each time numbered and timed on from
// the last, then gives the player time to show its last picture.
struct ClipFeed {
    ZTPLAY_HANDLE h;
    const std::vector<AccessUnit>& aus;
    int size;
    uint64_t t = 1700000000000000ull;
    int number = 0;
    void operator()()
    {
        for (const AccessUnit& au : aus) {
            std::vector<uint8_t> f = make_frame(au.data, ZT_VCODEC_H264, au.key ? 'I' : 'P', ++number, size, size, t,
                                                25, ZT_VFLAG_FISHEYE);
            t += 40000;
            EXPECT_EQ(ZTPlayInputNetFrame(h, as_frame(f), int(f.size())), 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
};

// How many of this process's threads are fisheye inertia threads.
inline int inertia_threads()
{
    int n = 0;
    DIR* d = opendir("/proc/self/task");
    if (!d)
        return -1;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::string comm;
        std::ifstream(std::string("/proc/self/task/") + e->d_name + "/comm") >> comm;
        n += comm.find("zt_fish_inertia") != std::string::npos;
    }
    closedir(d);
    return n;
}

// The messages a play instance sent, as its message callback gets them.
struct Messages {
    std::mutex m;
    std::vector<unsigned> got;
    static void on(unsigned msg, void* user)
    {
        auto* s = static_cast<Messages*>(user);
        std::lock_guard<std::mutex> lock(s->m);
        s->got.push_back(msg);
    }
    int count(unsigned msg)
    {
        std::lock_guard<std::mutex> lock(m);
        return int(std::count(got.begin(), got.end(), msg));
    }
};

// A mouse request at (x, y) in pixels of a w x h view.
inline _FISH_CONTROL_REQ_S_ mouse_request(int event, float x, float y, int w, int h)
{
    _FISH_CONTROL_REQ_S_ r{};
    r.kind = ZT_FISH_REQ_MOUSE;
    r.u.mouse.event = event;
    r.u.mouse.x = x / float(w);
    r.u.mouse.y = y / float(h);
    return r;
}

// The test's clock: starts at a fixed time and moves only when told.
struct Clock {
    static std::atomic<long long>& us()
    {
        static std::atomic<long long> v{1700000000LL * 1000000LL};
        return v;
    }
    static void now(timeval* tv)
    {
        long long t = us().load();
        tv->tv_sec = time_t(t / 1000000);
        tv->tv_usec = suseconds_t(t % 1000000);
    }
    static void advance(double seconds) { us() += (long long)(seconds * 1e6); }
    Clock() { fish_set_clock(&Clock::now); }
    ~Clock() { fish_set_clock(nullptr); }
};

// An offscreen target with the picture's planes in three textures. A first
// texture is made and kept so the planes' names are not 1, 2, 3.
class GlTarget {
public:
    GlTarget(int w, int h) : w_(w), h_(h)
    {
        surface_ = ZtGlSurface::Create(0);
        if (!surface_)
            return;
        surface_->SetOffscreenSize(w, h);
        ok_ = surface_->MakeCurrent();
        if (!ok_)
            return;
        glGenTextures(1, &spare_);
        glGenTextures(3, tex_);
        for (int i = 0; i < 3; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, tex_[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
    }
    ~GlTarget()
    {
        if (ok_) {
            glDeleteTextures(3, tex_);
            glDeleteTextures(1, &spare_);
            glDeleteVertexArrays(1, &vao_);
            surface_->Release();
        }
    }
    bool ok() const { return ok_; }
    const unsigned* textures() const { return tex_; }
    void upload(const Planes& p)
    {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const uint8_t* planes[3] = {p.y(), p.u(), p.v()};
        for (int i = 0; i < 3; ++i) {
            const int w = i ? (p.width + 1) / 2 : p.width, h = i ? (p.height + 1) / 2 : p.height;
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, tex_[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, planes[i]);
        }
    }
    std::vector<uint8_t> read()
    {
        std::vector<uint8_t> rgba;
        surface_->ReadPixels(rgba, w_, h_);
        return rgba;
    }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_;
    std::unique_ptr<ZtGlSurface> surface_;
    bool ok_ = false;
    GLuint spare_ = 0, tex_[3] = {}, vao_ = 0;
};

// An engine drawing into a GlTarget.
class Engine {
public:
    explicit Engine(GlTarget& t, int comb) : t_(t)
    {
        h_ = fishEyeCreate();
        ztFISH_INTRIC_PARA_S para{1.0f, 1.0f, 1.0f, 0.0f, 0};
        fishEyeInit(h_, &para, 41);
        fishEyeSetTextures(h_, t.textures());
        fishEyeSetMode(h_, comb);
    }
    ~Engine() { fishEyeRealese(&h_); }
    void* handle() const { return h_; }
    CFishCorrect* engine() const { return static_cast<CFishCorrect*>(h_); }
    ztFISHEYE_ATTR_S param() const
    {
        ztFISHEYE_ATTR_S a{};
        fishEyeGetParam(h_, &a);
        return a;
    }
    void set(ztFISHEYE_ATTR_S a) { fishEyeSetParam(h_, &a); }
    std::vector<uint8_t> draw()
    {
        ztIMAGE_S in{};
        ztFISH_OUT_INFO_S out{};
        ztFISH_RENDER_RANGE_S r{0, 0, float(t_.width()), float(t_.height())};
        fishEyeCorrect(h_, &in, &out, &r);
        return t_.read();
    }
    // A mouse request at (x, y) in pixels of the target.
    bool mouse(int event, float x, float y, float delta = 1.0f)
    {
        _FISH_CONTROL_REQ_S_ r = mouse_request(event, x, y, t_.width(), t_.height());
        r.u.mouse.delta = delta;
        return fishEyeUIControl(h_, r);
    }

private:
    GlTarget& t_;
    void* h_ = nullptr;
};

inline std::string json_of(const ztFISHEYE_ATTR_S& a)
{
    std::ostringstream o;
    o.precision(9); // every float exactly: a view's rectangle decides its viewport's pixels
    o << "{\"mount\":" << a.mount << ",\"comb\":" << a.comb << ",\"count\":" << int(a.count)
      << ",\"overlay\":" << int(a.overlay) << ",\"hasPano\":" << int(a.hasPano) << ",\"highlight\":" << int(a.highlight)
      << ",\"panoIndex\":" << int(a.panoIndex) << ",\"rangeProgram\":" << a.rangeProgram
      << ",\"transition\":{\"noCull\":" << int(a.transition.noCull) << ",\"active\":" << int(a.transition.active)
      << "},\"views\":[";
    for (int i = 0; i < a.count; ++i) {
        const FISHEYE_VIEW_S& v = a.views[i];
        o << (i ? "," : "") << "{\"kind\":" << v.kind << ",\"pan\":" << v.pan << ",\"tilt\":" << v.tilt
          << ",\"zoom\":" << v.zoom << ",\"full\":" << int(v.full) << ",\"x\":" << v.x << ",\"y\":" << v.y
          << ",\"w\":" << v.w << ",\"h\":" << v.h << ",\"rot\":" << v.rot << ",\"ortho\":[" << v.ortho.l << ","
          << v.ortho.r << "," << v.ortho.b << "," << v.ortho.t << "," << v.ortho.n << "," << v.ortho.f << "]}";
    }
    o << "]}";
    return o.str();
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Writes one case for the reference: planes, parameter set, our frame.
inline std::string dump_case(const std::string& name, const Planes& p, const ztFISHEYE_ATTR_S& attr, int w, int h,
                             const std::vector<uint8_t>& ours)
{
    std::string dir = binary_dir() + "/fisheye-frames/" + name;
    run_command("mkdir -p " + shell_quote(dir));
    write_bytes(dir + "/planes.yuv", p.yuv);
    write_bytes(dir + "/ours.rgba", ours);
    std::ofstream(dir + "/case.json") << "{\"width\":" << w << ",\"height\":" << h << ",\"pic_width\":" << p.width
                                      << ",\"pic_height\":" << p.height << ",\"initAngle\":0,\"attr\":" << json_of(attr)
                                      << "}\n";
    return dir;
}

// Runs the numpy reference over the cases; its output lines for the log.
inline bool reference_agrees(const std::vector<std::string>& dirs, std::string& report)
{
    std::string cmd = "/usr/bin/python3 " + shell_quote(source_dir() + "/tests/ZTPlay/fisheye/fisheye_reference.py");
    for (const auto& d : dirs)
        cmd += " " + shell_quote(d);
    cmd += " 2>&1; echo exit=$?";
    report = command_output(cmd);
    return report.find("exit=0") != std::string::npos;
}

struct Rgb {
    int r, g, b;
};

inline Rgb at(const std::vector<uint8_t>& rgba, int w, int x, int y)
{
    const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
}

// A plain view's YUV program at one texel per pixel (a view of the
// picture's size): luma at the pixel, chroma (a texture of half size)
// interpolated linearly between its texels.
inline Rgb plain_expected(const Planes& p, int x, int y)
{
    // Odd sizes have a last chroma column and row of their own.
    const int cw = (p.width + 1) / 2, ch = (p.height + 1) / 2, stride = cw;
    auto chroma = [&](const uint8_t* plane, double cx, double cy) {
        cx = std::min(std::max(cx, 0.0), cw - 1.0);
        cy = std::min(std::max(cy, 0.0), ch - 1.0);
        const int x0 = int(cx), y0 = int(cy), x1 = std::min(x0 + 1, cw - 1), y1 = std::min(y0 + 1, ch - 1);
        const double fx = cx - x0, fy = cy - y0;
        auto at = [&](int xx, int yy) { return double(plane[size_t(yy) * stride + xx]); };
        return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
    };
    // Where linear sampling of a texture of cw x ch texels over the picture lands.
    const double cx = (x + 0.5) * cw / p.width - 0.5, cy = (y + 0.5) * ch / p.height - 0.5;
    const double Y = p.y()[size_t(y) * p.width + x] / 255.0;
    const double u = chroma(p.u(), cx, cy) / 255.0 - 0.5, v = chroma(p.v(), cx, cy) / 255.0 - 0.5;
    auto c = [](double f) { return int(std::lround(std::min(std::max(f, 0.0), 1.0) * 255)); };
    return {c(Y + 1.403 * v), c(Y - 0.344 * u - 0.714 * v), c(Y + 1.770 * u)};
}

// The largest difference of any channel between a frame and plain_expected.
inline int plain_difference(const Planes& p, const std::vector<uint8_t>& rgba)
{
    int worst = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Rgb e = plain_expected(p, x, y), g = at(rgba, p.width, x, y);
            worst = std::max({worst, std::abs(e.r - g.r), std::abs(e.g - g.g), std::abs(e.b - g.b)});
        }
    return worst;
}

} // namespace fish_test
