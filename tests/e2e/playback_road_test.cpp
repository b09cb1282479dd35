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
#include "x_window.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr uint64_t kBegin = 1615111200000000ull; // 2021-03-07 10:00:00 UTC
constexpr int kFrames = 500;                     // 20 s at 25 per second

DateTime dt(uint64_t us)
{
    time_t s = time_t(us / 1000000ull);
    std::tm tm{};
    gmtime_r(&s, &tm);
    DateTime d{};
    d.year = uint16_t(tm.tm_year + 1900);
    d.month = uint8_t(tm.tm_mon + 1);
    d.day = uint8_t(tm.tm_mday);
    d.hour = uint8_t(tm.tm_hour);
    d.minute = uint8_t(tm.tm_min);
    d.second = uint8_t(tm.tm_sec);
    return d;
}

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

struct Rgb {
    int r, g, b;
};

Rgb at(const std::vector<uint32_t>& px, int w, int x, int y)
{
    uint32_t v = px[size_t(y) * size_t(w) + size_t(x)];
    return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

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
    rec.begin = dt(kBegin);
    rec.end = dt(kBegin + uint64_t(kFrames) * 40000ull);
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
    int w = 0, h2 = 0;
    std::string seen;
    bool shown = false;
    for (auto until = std::chrono::steady_clock::now() + 15s; !shown && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(100ms)) {
        if (!zt_test::read_child(dpy, parent, px, w, h2))
            continue;
        shown = true;
        seen.clear();
        for (const Want& q : want) {
            Rgb c = at(px, w, int(q.fx * w), int(q.fy * h2));
            shown = shown && ok(c.r, q.r) && ok(c.g, q.g) && ok(c.b, q.b);
            seen += std::string(q.name) + ": " + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                    std::to_string(c.b) + "; ";
        }
    }
    EXPECT_TRUE(shown) << seen << "in a " << w << "x" << h2 << " window";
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
