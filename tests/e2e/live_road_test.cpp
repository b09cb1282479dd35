// One live road end to end: the device simulator streams ffmpeg-made H.264
// over the stream protocol, the live client hands each frame to its data
// callback, which calls ZTPlayInputNetFrame, and the play instance decodes
// renders into a child of a plain X window; pictures are counted through
// the render callback, which lets the player draw each one.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <zt_devsim/devsim.h>

#include "HttpAPI/Net/src/zt_net_stream.h"
#include "ZTPlay.h"
#include "zt_media_fixture.h"

#include "x_window.h"

using namespace std::chrono_literals;
using clk = std::chrono::steady_clock;

namespace {

const char* kKey = "00112233445566778899aabbccddeeff0123456789ABCDEFfedcba9876543210";
constexpr int kFrames = 250;
constexpr int kCushionMs = 200;

struct Road {
    ZTPLAY_HANDLE play = nullptr;
    std::mutex m;
    std::condition_variable cv;
    int fed = 0;           // frames handed to the player
    int refused = 0;       // ZTPlayInputNetFrame results other than 0
    std::set<int> shown;   // frame numbers of the pictures rendered
    clk::time_point first_frame, first_picture;

    static bool on_data(const char* data, int length, void* user)
    {
        auto* r = static_cast<Road*>(user);
        if (!data || length < ZT_FRAME_HEAD_LEN)
            return true;
        {
            std::lock_guard<std::mutex> l(r->m);
            // The simulator plays its list in a loop: feed one round only.
            if (r->fed >= kFrames)
                return true;
            if (r->fed++ == 0)
                r->first_frame = clk::now();
        }
        // The player copies the frame; the pointer lies in the receive buffer.
        int res = ZTPlayInputNetFrame(r->play, reinterpret_cast<__ZT_FRAME_S__*>(const_cast<char*>(data)), length);
        if (res != 0) {
            std::lock_guard<std::mutex> l(r->m);
            ++r->refused;
        }
        return true;
    }
    static void on_status(const char*, void*) {}
    static int on_render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* r = static_cast<Road*>(user);
        std::lock_guard<std::mutex> l(r->m);
        if (r->shown.empty())
            r->first_picture = clk::now();
        r->shown.insert(pic->Head.FrameNo);
        r->cv.notify_all();
        return 1; // the player draws it into the view
    }
};

// Share of non-black pixels in the player's child window of the parent.
double lit_share(Display* dpy, Window parent)
{
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!zt_test::read_child(dpy, parent, px, w, h))
        return -1;
    long lit = 0;
    for (uint32_t v : px)
        if (v != 0)
            ++lit;
    return double(lit) / double(px.size());
}

} // namespace

TEST(LiveRoad, SimulatorToWindowEveryFrameShownFirstPictureWithinCushion)
{
    const char* display_name = std::getenv("DISPLAY");
    if (!display_name || !*display_name)
        GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
    zt_test::pin_gl_drivers();
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    Window parent = zt_test::open_test_window(dpy, 320, 240);

    zt_test::MediaSpec spec;
    spec.codec = zt_test::Codec::H264;
    spec.width = 320;
    spec.height = 240;
    spec.frames = kFrames;
    spec.fps = 25;
    spec.gop = 25;
    std::string es = zt_test::make_elementary_stream(spec);
    ASSERT_FALSE(es.empty());
    auto aus = zt_test::load_access_units(es, spec.codec);
    ASSERT_EQ(aus.size(), size_t(kFrames));
    std::vector<zt_devsim::Bytes> frames;
    const uint64_t t0 = 1700000000000000ull;
    for (int i = 0; i < kFrames; ++i)
        frames.push_back(zt_test::make_frame(aus[size_t(i)], spec, i + 1, t0 + uint64_t(i) * 40000u));

    ASSERT_EQ(zt_net_init(nullptr), 0);
    ZTPlayInitPlayLib(4, 0, nullptr); // the desktop client

    Road road;
    road.play = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    ASSERT_NE(road.play, nullptr);
    ZTPlayManyCallbacks cbs{};
    cbs.user = &road;
    cbs.video_render = &Road::on_render;
    ZTPlayRegisterManyCallbacks(road.play, &cbs);
    ASSERT_EQ(ZTPlaySetPlayWnd(road.play, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))), 0);
    ZTPlaySetCushionRange(road.play, 1, kCushionMs);
    ASSERT_EQ(ZTPlayStartPlay(road.play), 0);

    zt_devsim::DeviceConfig cfg;
    cfg.stream_keys["road-id"] = kKey;
    cfg.stream_crypt = zt_devsim::StreamCrypt::Partial;
    cfg.fps = 25;
    zt_devsim::Device dev(cfg);
    dev.set_frames(frames);

    std::string json = std::string("{\"id\":\"road-id\",\"key\":\"") + kKey +
                       "\",\"ip\":\"127.0.0.1\",\"media port\":" + std::to_string(dev.port()) +
                       ",\"version\":\"v0\",\"channel\":0,\"stream type\":\"main stream\",\"session_index\":1}";
    zt_net_stream_request req{};
    req.json = json.c_str();
    req.status_callback = &Road::on_status;
    req.data_callback = &Road::on_data;
    req.user = &road;
    const double dark = lit_share(dpy, parent); // the child before any picture
    void* live = zt_net_start_preview(&req);
    ASSERT_NE(live, nullptr);

    {
        std::unique_lock<std::mutex> l(road.m);
        road.cv.wait_for(l, 40s, [&] { return road.shown.size() >= size_t(kFrames); });
    }
    // The moving test picture lights the player's child window.
    const double lit = lit_share(dpy, parent);
    EXPECT_EQ(zt_net_stop_preview(live), 0);
    std::this_thread::sleep_for(200ms); // nothing more may come
    ZTPlayStopPlay(road.play);

    std::lock_guard<std::mutex> l(road.m);
    EXPECT_EQ(road.fed, kFrames);
    EXPECT_EQ(road.refused, 0);
    ASSERT_EQ(road.shown.size(), size_t(kFrames)) << "pictures lost";
    EXPECT_EQ(*road.shown.begin(), 1);
    EXPECT_EQ(*road.shown.rbegin(), kFrames);
    EXPECT_GT(lit, dark + 0.5) << "share of lit pixels in the child window, " << dark << " before the stream";
    int w = 0, h = 0;
    EXPECT_EQ(ZTPlayGetPlayPicSize(road.play, &w, &h), 0);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    const auto first_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(road.first_picture - road.first_frame).count();
    RecordProperty("first_picture_ms", int(first_ms));
    std::printf("first picture %lld ms after the first frame\n", static_cast<long long>(first_ms));
    EXPECT_LE(first_ms, kCushionMs + 100) << "first picture " << first_ms << " ms after the first frame";

    ZTPlayDestroyPlayInstance(road.play);
    EXPECT_EQ(zt_net_uninit(nullptr), 0);
    XDestroyWindow(dpy, parent);
    XCloseDisplay(dpy);
}
