// Live preview end to end: the simulated device sends its H.264 or H.265
// test pattern over the private protocol, the network SDK's live preview
// hands every frame to a play instance, which renders into a child of a
// plain X window; reading the window back shows the pattern's quadrants.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <zt_devsim/devsim.h>

#include "ZTNet.h"
#include "ZTPlay.h"

#include "net_road.h"
#include "x_window.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 640, kHeight = 360;

struct Road : zt_test::RoadState {
    ZTPLAY_HANDLE play = nullptr;
    int fed = 0, refused = 0, pictures = 0;
    char first_kind = 0;

    static void on_data(void* frame, uint32_t length, void* user)
    {
        auto* r = static_cast<Road*>(user);
        int res = ZTPlayInputNetFrame(r->play, static_cast<__ZT_FRAME_S__*>(frame), int(length));
        std::lock_guard<std::mutex> l(r->m);
        if (r->fed++ == 0)
            r->first_kind = static_cast<char*>(frame)[4];
        if (res != 0)
            ++r->refused;
    }
    static void on_status(uint32_t, void*) {}
    static int on_render(__ZT_PICTURE_S__*, void* user, void*)
    {
        auto* r = static_cast<Road*>(user);
        std::lock_guard<std::mutex> l(r->m);
        ++r->pictures;
        r->cv.notify_all();
        return 1; // drawn by the player into the view
    }
};

struct Rgb {
    int r, g, b;
};

Rgb at(const std::vector<uint32_t>& px, int w, int x, int y)
{
    uint32_t v = px[size_t(y) * size_t(w) + size_t(x)];
    return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

class LivePreviewRoad : public ::testing::TestWithParam<zt_devsim::MediaKind> {};

} // namespace

TEST_P(LivePreviewRoad, SimulatorPatternInTheWindow)
{
    const char* display_name = std::getenv("DISPLAY");
    if (!display_name || !*display_name)
        GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
    zt_test::pin_gl_drivers();
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    Window parent = zt_test::open_test_window(dpy, kWidth, kHeight);

    ZTNetInit();
    ZTPlayInitPlayLib(4, 0, nullptr);

    zt_devsim::DeviceConfig cfg;
    cfg.media = GetParam();
    cfg.audio = true;
    cfg.width = kWidth;
    cfg.height = kHeight;
    zt_devsim::Device dev(cfg);

    Road road;
    road.play = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    ASSERT_NE(road.play, nullptr);
    ZTPlayManyCallbacks cbs{};
    cbs.user = &road;
    cbs.video_render = &Road::on_render;
    ZTPlayRegisterManyCallbacks(road.play, &cbs);
    ASSERT_EQ(ZTPlaySetPlayWnd(road.play, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))), 0);
    ASSERT_EQ(ZTPlayStartPlay(road.play), 0);

    ZTNetConnectionParam cp = zt_test::simulator_login(dev.port(), road);
    void* conn = ZTNetConnectionStartV1(&cp);
    ASSERT_NE(conn, nullptr);
    {
        std::unique_lock<std::mutex> l(road.m);
        ASSERT_TRUE(road.cv.wait_for(l, 20s, [&] { return road.logged_in; }));
    }
    ZTNetPreviewParam pp = zt_test::live_preview(0, &Road::on_data, &Road::on_status, &road);
    void* preview = ZTNetStartPreviewV1(conn, &pp);
    ASSERT_NE(preview, nullptr);
    {
        std::unique_lock<std::mutex> l(road.m);
        ASSERT_TRUE(road.cv.wait_for(l, 30s, [&] { return road.pictures >= 40; })) << road.pictures << " pictures";
    }
    // Quadrant centres of the pattern: red, green, blue, white.
    struct Want {
        const char* name;
        double fx, fy;
        bool r, g, b;
    };
    const Want want[] = {{"top left red", 0.2, 0.2, true, false, false},
                         {"top right green", 0.8, 0.2, false, true, false},
                         {"bottom left blue", 0.2, 0.8, false, false, true},
                         {"bottom right white", 0.8, 0.8, true, true, true}};
    auto ok = [](int v, bool on) { return on ? v > 170 : v < 90; };
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    std::string seen;
    // A loaded machine may show a picture a moment after rendering it:
    // read back until the pattern is there, for a while.
    bool shown = false;
    for (auto until = std::chrono::steady_clock::now() + 15s; !shown && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(100ms)) {
        if (!zt_test::read_child(dpy, parent, px, w, h))
            continue;
        shown = true;
        seen.clear();
        for (const Want& q : want) {
            Rgb c = at(px, w, int(q.fx * w), int(q.fy * h));
            shown = shown && ok(c.r, q.r) && ok(c.g, q.g) && ok(c.b, q.b);
            seen += std::string(q.name) + ": " + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                    std::to_string(c.b) + "; ";
        }
    }
    EXPECT_TRUE(shown) << seen << "in a " << w << "x" << h << " window";
    ZTNetStopPreview(conn, &preview);
    ZTPlayStopPlay(road.play);
    ZTNetConnectionStop(&conn);

    std::lock_guard<std::mutex> l(road.m);
    EXPECT_EQ(road.first_kind, 'I');
    EXPECT_EQ(road.refused, 0);

    ZTPlayDestroyPlayInstance(road.play);
    ZTNetRelease();
    XDestroyWindow(dpy, parent);
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Codecs, LivePreviewRoad,
                         ::testing::Values(zt_devsim::MediaKind::H264, zt_devsim::MediaKind::H265),
                         [](const ::testing::TestParamInfo<zt_devsim::MediaKind>& i) {
                             return std::string(i.param == zt_devsim::MediaKind::H264 ? "h264" : "h265");
                         });
