// Fisheye dewarping time per frame through the desktop client's OpenGL view
// (CAppleRender, offscreen 1280 x 720, Mesa llvmpipe on one thread), upload
// of the three planes included: layout 3 (360 degree panorama) and layout 10
// (panorama and eight PTZ views), with the plain picture (mode 41) beside
// them, against ffmpeg's
//   v360=input=fisheye:output=e:ih_fov=180:iv_fov=180:w=1280:h=720
// (-threads 1 -filter_threads 1) on the same 1080 x 1080 frames, in the
// same run. ffmpeg's time per frame is the difference of a run of 10N and a
// run of N frames over 9N, so its start-up and the filter's map building
// count for nothing; ours leaves the first frames (programs, meshes) out.
// On a software GL the view dewarps on the CPU (its remap table built when
// the view changes) and GL only copies the pixels; the GL dewarping
// (ZT_PLAY_RENDER=gl) and the remap alone are timed beside it, with the
// first frame of a view (its table built). Everything
// runs on one thread, as v360 with -threads 1 does.
// Usage: bench_fisheye [frames, default 30]. Best of three interleaved
// runs each. Last line: one JSON object; goal: layouts 3 and 10 each at
// most 1.5 times v360's time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../bench_process.h"
#include "Video/apple/AppleRender.h"
#include "Video/fisheye/fishEye.h"
#include "zt_media_fixture.h"

using namespace zt_test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSize = 1080;
constexpr int kViewW = 1280, kViewH = 720;
constexpr int kRuns = 3;
constexpr int kWarmUp = 5;

std::string cache()
{
    std::string d = env_or("ZT_BENCH_CACHE_DIR", "./bench-cache");
    ::mkdir(d.c_str(), 0755);
    return d;
}

// 2N frames of a moving fisheye picture, raw I420.
std::string make_frames(int n)
{
    std::string path = cache() + "/fisheye_1080_" + std::to_string(n) + ".yuv";
    cached_file(path, [&](const std::string& tmp) {
        return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                           "'testsrc2=s=2048x1024:r=25,drawgrid=w=64:h=64:t=3:c=white' -vf "
                           "'v360=input=e:output=fisheye:w=1080:h=1080' -frames:v " +
                           std::to_string(n) + " -pix_fmt yuv420p -f rawvideo " + shell_quote(tmp));
    });
    return path;
}

struct Frames {
    std::vector<uint8_t> raw;
    std::vector<std::vector<uint8_t>> pictures; // each a __ZT_PICTURE_S__ with its planes
    __ZT_PICTURE_S__* at(size_t i) { return reinterpret_cast<__ZT_PICTURE_S__*>(pictures[i % pictures.size()].data()); }
};

Frames load(const std::string& path, int n)
{
    Frames f;
    f.raw = read_file(path);
    const size_t one = size_t(kSize) * kSize * 3 / 2;
    for (int i = 0; i < n && (size_t(i) + 1) * one <= f.raw.size(); ++i) {
        std::vector<uint8_t> mem(ZT_PICTURE_HEAD_LEN + one);
        std::memcpy(mem.data() + ZT_PICTURE_HEAD_LEN, f.raw.data() + size_t(i) * one, one);
        auto* pic = reinterpret_cast<__ZT_PICTURE_S__*>(mem.data());
        pic->Dec.pY = mem.data() + ZT_PICTURE_HEAD_LEN;
        pic->Dec.pU = pic->Dec.pY + size_t(kSize) * kSize;
        pic->Dec.pV = pic->Dec.pU + size_t(kSize / 2) * (kSize / 2);
        pic->Dec.Width = pic->Dec.Height = kSize;
        pic->Dec.PitchY = kSize;
        pic->Dec.PitchUV = kSize / 2;
        f.pictures.push_back(std::move(mem));
    }
    return f;
}

// Milliseconds per frame through the view in one layout (41: plain). The
// last frame is read back, which waits for everything queued.
double ours(Frames& frames, int layout, int n, bool& drew)
{
    CAppleRender render(nullptr, false, nullptr, nullptr);
    MacRenderImplView* view = render.GetImplView();
    view->SetFrameSize(kViewW, kViewH);
    view->reshape();
    view->FishSetMode(layout);
    bool rendered = false;
    for (int i = 0; i < kWarmUp; ++i)
        render.Update(frames.at(size_t(i)), rendered, nullptr);
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        if (i == n - 1)
            view->EnableReadBack(true);
        render.Update(frames.at(size_t(kWarmUp + i)), rendered, nullptr);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / n;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    drew = view->ReadLastFrame(rgba, w, h) && w == kViewW && h == kViewH &&
           std::any_of(rgba.begin(), rgba.end(), [](uint8_t v) { return v > 16; });
    return ms;
}

// Milliseconds per frame of the CPU dewarping alone (the engine's remap into
// 4:4:4 planes of the view's size, no GL), the table built before timing.
double remap_only(Frames& frames, int layout, int n, double* build_ms = nullptr)
{
    void* h = fishEyeCreate();
    ztFISH_INTRIC_PARA_S para{1.0f, 1.0f, 1.0f, 0.0f, 0};
    fishEyeInitPlanes(h, &para, 41);
    fishEyeSetMode(h, layout);
    const size_t px = size_t(kViewW) * kViewH;
    std::vector<uint8_t> y(px), u(px), v(px);
    ztFISH_PLANES_S out{{y.data(), u.data(), v.data()}, {kViewW, kViewW, kViewW}, kViewW, kViewH};
    auto in_of = [&](size_t i) {
        __ZT_PICTURE_S__* p = frames.at(i);
        return ztFISH_PLANES_S{{p->Dec.pY, p->Dec.pU, p->Dec.pV},
                               {int32_t(p->Dec.PitchY), int32_t(p->Dec.PitchUV), int32_t(p->Dec.PitchUV)},
                               int32_t(p->Dec.Width), int32_t(p->Dec.Height)};
    };
    for (int i = 0; i < kWarmUp; ++i) {
        const ztFISH_PLANES_S in = in_of(size_t(i));
        const auto b0 = Clock::now();
        fishEyeCorrectPlanes(h, &in, &out); // the first builds the table
        if (i == 0 && build_ms)
            *build_ms = std::chrono::duration<double, std::milli>(Clock::now() - b0).count();
    }
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        const ztFISH_PLANES_S in = in_of(size_t(kWarmUp + i));
        fishEyeCorrectPlanes(h, &in, &out);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / n;
    fishEyeRealese(&h);
    return ms;
}

// ffmpeg's rtime for `frames` frames, the file read over and over.
double v360_seconds(const std::string& path, int frames)
{
    std::string out = command_output(
        "ffmpeg -nostdin -hide_banner -threads 1 -filter_threads 1 -benchmark -stream_loop -1 -f rawvideo "
        "-pix_fmt yuv420p -s " +
        std::to_string(kSize) + "x" + std::to_string(kSize) + " -i " + shell_quote(path) + " -frames:v " +
        std::to_string(frames) + " -vf 'v360=input=fisheye:output=e:ih_fov=180:iv_fov=180:w=" +
        std::to_string(kViewW) + ":h=" + std::to_string(kViewH) + "' -f null - 2>&1");
    size_t at = out.rfind("rtime=");
    return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 6);
}

// Two short runs differ by too little to time (their difference came out
// near zero now and then): N against 10 N frames.
double v360(const std::string& path, int n)
{
    const double a = v360_seconds(path, n), b = v360_seconds(path, 10 * n);
    return a > 0 && b > a ? (b - a) * 1000.0 / (9 * n) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // llvmpipe on one thread, like ffmpeg's filter; set before Mesa loads.
    setenv("LP_NUM_THREADS", "1", 1);
    int n = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
    const std::string path = make_frames(2 * n);
    Frames frames = load(path, 2 * n);
    if (int(frames.pictures.size()) < 2 * n) {
        std::fprintf(stderr, "no fisheye frames (ffmpeg with v360 needed)\n");
        return 1;
    }
    const int kNine = 10;
    // The view's own choice (the CPU dewarping on a software GL), then the
    // GL dewarping forced, for the figure it replaced.
    auto with_render = [&](const char* mode, int layout, bool& drew) {
        setenv("ZT_PLAY_RENDER", mode, 1);
        const double ms = ours(frames, layout, n, drew);
        unsetenv("ZT_PLAY_RENDER");
        return ms;
    };
    double build3 = 1e9, build9 = 1e9;
    double best3 = 1e9, best9 = 1e9, gl3 = 1e9, gl9 = 1e9, best_plain = 1e9, best_v360 = 1e9, remap3 = 1e9,
           remap9 = 1e9;
    bool drew = true;
    const double load_before = load_average();
    for (int run = 0; run < kRuns; ++run) {
        bool d3 = false, d9 = false, dp = false, g3 = false, g9 = false;
        const double a = ours(frames, 3, n, d3);
        const double b = ours(frames, kNine, n, d9);
        const double r = v360(path, n);
        const double c = ours(frames, ZT_FISHEYE_COMB_NONE, n, dp);
        const double ga = with_render("gl", 3, g3);
        const double gb = with_render("gl", kNine, g9);
        double ba = 0, bb = 0;
        const double ra = remap_only(frames, 3, n, &ba), rb = remap_only(frames, kNine, n, &bb);
        build3 = std::min(build3, ba);
        build9 = std::min(build9, bb);
        drew = drew && d3 && d9 && dp && g3 && g9;
        std::fprintf(stderr,
                     "run %d: layout 3 %.2f ms, layout %d %.2f ms, v360 %.2f ms; remap alone %.2f / %.2f ms; "
                     "GL dewarping %.2f / %.2f ms; plain %.2f ms\n",
                     run + 1, a, kNine, b, r, ra, rb, ga, gb, c);
        best3 = std::min(best3, a);
        best9 = std::min(best9, b);
        gl3 = std::min(gl3, ga);
        gl9 = std::min(gl9, gb);
        remap3 = std::min(remap3, ra);
        remap9 = std::min(remap9, rb);
        best_plain = std::min(best_plain, c);
        if (r > 0)
            best_v360 = std::min(best_v360, r);
    }
    const bool have = best_v360 < 1e9;
    const double ref = have ? best_v360 : 0.0;
    auto ratio = [&](double x) { return have ? x / best_v360 : 0.0; };
    const bool met = have && ratio(best3) <= 1.5 && ratio(best9) <= 1.5;
    std::printf("{\"bench\":\"fisheye\",\"frames\":%d,\"runs\":%d,\"picture\":\"%dx%d\",\"view\":\"%dx%d\","
                "\"lp_num_threads\":1,\"threads\":1,\"load_average\":[%.1f,%.1f],\"layout3_ms\":%.3f,"
                "\"layout%d_ms\":%.3f,\"remap3_ms\":%.3f,\"remap%d_ms\":%.3f,\"first_frame3_ms\":%.3f,\"first_frame%d_ms\":%.3f,\"gl_layout3_ms\":%.3f,"
                "\"gl_layout%d_ms\":%.3f,\"plain_ms\":%.3f,\"v360_ms\":%.3f,\"ratio_layout3\":%.3f,"
                "\"ratio_layout%d\":%.3f,\"ratio_gl_layout3\":%.3f,\"ratio_gl_layout%d\":%.3f,\"goal_ratio\":1.5,"
                "\"goal_met\":%s,\"drew\":%s}\n",
                n, kRuns, kSize, kSize, kViewW, kViewH, load_before, load_average(), best3, kNine, best9, remap3,
                kNine, remap9, build3, kNine, build9, gl3, kNine, gl9, best_plain, ref, ratio(best3), kNine, ratio(best9), ratio(gl3), kNine,
                ratio(gl9), met ? "true" : "false", drew ? "true" : "false");
    return met ? 0 : 2;
}
