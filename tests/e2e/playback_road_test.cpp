// Remote playback end to end: the simulated device plays its recording of
// the H.264 or H.265 test pattern over the private protocol, the network
// SDK's playback session hands every frame to a remote playback instance
// (which paces the device: a refusal above its queue's limit stops the
// data, its drain message asks for more), and the instance renders into a
// child of a plain X window; reading the window back shows the quadrants.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include <zt_devsim/devsim.h>
#include <zt_devsim/recordings.h>

#include "ZTNet.h"
#include "ZTPlay.h"

#include "net_road.h"
#include "zt_datetime.h"
#include "x_window.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr uint64_t kBegin = 1615111200000000ull; // 2021-03-07 10:00:00 UTC
constexpr int kFrames = 500;                     // 20 s at 25 per second

struct Road : zt_test::RoadState {
    ZTPLAY_HANDLE play = nullptr;
    std::atomic<void*> playback{nullptr};
    int fed = 0, paused = 0, asked = 0, pictures = 0, fed_at_ask = -1;
    char first_kind = 0;

    static int32_t on_data(void* frame, uint32_t length, void* user)
    {
        auto* r = static_cast<Road*>(user);
        if (!frame || length == 0)
            return 1; // the end mark, a control frame
        int res = ZTPlayInputNetFrame(r->play, static_cast<__ZT_FRAME_S__*>(frame), int(length));
        std::lock_guard<std::mutex> l(r->m);
        if (r->fed++ == 0)
            r->first_kind = static_cast<char*>(frame)[4];
        if (res == -1)
            ++r->paused;
        r->cv.notify_all();
        return res == -1 ? 0 : 1;
    }
    static void on_status(uint32_t, void*) {}
    static void on_message(unsigned msg, void* user)
    {
        auto* r = static_cast<Road*>(user);
        if (msg != 1)
            return;
        {
            std::lock_guard<std::mutex> l(r->m);
            if (r->asked++ == 0)
                r->fed_at_ask = r->fed;
        }
        ZTNetReqRecordData(r->playback.load());
    }
    static int on_render(__ZT_PICTURE_S__*, void* user, void*)
    {
        auto* r = static_cast<Road*>(user);
        std::lock_guard<std::mutex> l(r->m);
        ++r->pictures;
        r->cv.notify_all();
        return 1; // drawn by the player into the view
    }
};

class PlaybackRoad : public ::testing::TestWithParam<zt_devsim::MediaKind> {};

} // namespace

TEST_P(PlaybackRoad, RecordingPlaysIntoTheWindow)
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
    cfg.width = kWidth;
    cfg.height = kHeight;
    zt_devsim::Device dev(cfg);
    dev.recordings().make(0, kBegin, kFrames, 1);

    Road road;
    road.play = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_FILE);
    ASSERT_NE(road.play, nullptr);
    ZTPlayManyCallbacks cbs{};
    cbs.user = &road;
    cbs.video_render = &Road::on_render;
    ZTPlayRegisterManyCallbacks(road.play, &cbs);
    ZTPlaySetCallbackMessageEx(road.play, &Road::on_message, &road);
    ASSERT_EQ(ZTPlaySetPlayWnd(road.play, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))), 0);
    ASSERT_EQ(ZTPlayStartPlay(road.play), 0);

    ZTNetConnectionParam cp = zt_test::simulator_login(dev.port(), road);
    void* conn = ZTNetConnectionStartV1(&cp);
    ASSERT_NE(conn, nullptr);
    {
        std::unique_lock<std::mutex> l(road.m);
        ASSERT_TRUE(road.cv.wait_for(l, 20s, [&] { return road.logged_in; }));
    }
    ZTNetRecordPlayParamEx rec;
    std::memset(&rec, 0, sizeof rec);
    rec.channel = 0;
    rec.record_type = 0xFF;
    rec.begin = zt_test::date_time_of(kBegin);
    rec.end = zt_test::date_time_of(kBegin + uint64_t(kFrames) * 40000ull);
    rec.data_callback = &Road::on_data;
    rec.status_callback = &Road::on_status;
    rec.user = &road;
    void* h = ZTNetStartRecordPlayEx(conn, &rec);
    ASSERT_NE(h, nullptr);
    road.playback = h;
    {
        std::unique_lock<std::mutex> l(road.m);
        ASSERT_TRUE(road.cv.wait_for(l, 30s, [&] { return road.pictures >= 40; })) << road.pictures << " pictures";
    }
    std::string seen;
    EXPECT_TRUE(zt_test::test_pattern_shown(dpy, parent, seen)) << seen;
    {
        // The device sends far faster than 25 per second: the instance
        // paused it, and its drain message brought more frames.
        std::unique_lock<std::mutex> l(road.m);
        EXPECT_TRUE(road.cv.wait_for(l, 30s, [&] { return road.asked > 0 && road.fed > road.fed_at_ask; }))
            << road.fed << " fed, " << road.paused << " refusals, asked " << road.asked;
        EXPECT_GT(road.paused, 0);
    }
    road.playback = nullptr;
    ZTNetStopRecordPlay(&h);
    EXPECT_EQ(h, nullptr);
    ZTPlayStopPlay(road.play);
    ZTNetConnectionStop(&conn);

    std::lock_guard<std::mutex> l(road.m);
    EXPECT_EQ(road.first_kind, 'I');

    ZTPlayDestroyPlayInstance(road.play);
    ZTNetRelease();
    XDestroyWindow(dpy, parent);
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Codecs, PlaybackRoad,
                         ::testing::Values(zt_devsim::MediaKind::H264, zt_devsim::MediaKind::H265),
                         [](const ::testing::TestParamInfo<zt_devsim::MediaKind>& i) {
                             return std::string(i.param == zt_devsim::MediaKind::H264 ? "h264" : "h265");
                         });
