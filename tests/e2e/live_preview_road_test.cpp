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

// The callbacks get this object as their user pointer. The counters are guarded by the inherited
// mutex m; play is set before the connection starts and can be read without it.
struct Road : zt_test::RoadState {
    ZTPLAY_HANDLE play = nullptr;
    int fed = 0, refused = 0, pictures = 0;
    char first_kind = 0;

    static void on_data(void* frame, uint32_t length, void* user)
    {
        auto* r = static_cast<Road*>(user);
        // The frame goes in before m is locked, because on_render locks the same mutex: a picture
        // rendered during this call would otherwise deadlock.
        int res = ZTPlayInputNetFrame(r->play, static_cast<__ZT_FRAME_S__*>(frame), int(length));
        std::lock_guard<std::mutex> l(r->m);
        // The old count is tested, so only the first frame to arrive sets first_kind, whether the
        // player took it or not.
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

class LivePreviewRoad : public ::testing::TestWithParam<zt_devsim::MediaKind> {};

} // namespace

TEST_P(LivePreviewRoad, SimulatorPatternInTheWindow)
{
    const char* display_name = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none. The skip comes before anything is opened, so there is
    // nothing to release.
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
    // With sound on, on_data also counts any audio frame the player refuses.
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
    // An X window is a number, not an address, so it is widened to pointer size before the cast.
    ASSERT_EQ(ZTPlaySetPlayWnd(road.play, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))), 0);
    // Playing starts before the connection, so the first frame already finds a running player.
    ASSERT_EQ(ZTPlayStartPlay(road.play), 0);

    ZTNetConnectionParam cp = zt_test::simulator_login(dev.port(), road);
    void* conn = ZTNetConnectionStartV1(&cp);
    ASSERT_NE(conn, nullptr);
    {
        std::unique_lock<std::mutex> l(road.m);
        // The lock ends with this block; held any longer, it would stall the callbacks that need
        // m.
        ASSERT_TRUE(road.cv.wait_for(l, 20s, [&] { return road.logged_in; }));
    }
    ZTNetPreviewParam pp = zt_test::live_preview(0, &Road::on_data, &Road::on_status, &road);
    void* preview = ZTNetStartPreviewV1(conn, &pp);
    ASSERT_NE(preview, nullptr);
    {
        std::unique_lock<std::mutex> l(road.m);
        // The condition is checked before waiting too, so pictures that came earlier are not
        // missed.
        ASSERT_TRUE(road.cv.wait_for(l, 30s, [&] { return road.pictures >= 40; })) << road.pictures << " pictures";
    }
    std::string seen;
    EXPECT_TRUE(zt_test::test_pattern_shown(dpy, parent, seen)) << seen;
    // The preview stops first, so that no frame is fed to a stopped player and counted as refused.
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
                             // The name becomes the end of the test's name and must be unique; a
                             // third codec would also be called h265 here and clash.
                             return std::string(i.param == zt_devsim::MediaKind::H264 ? "h264" : "h265");
                         });
