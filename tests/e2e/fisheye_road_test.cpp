// Fisheye end to end in a native X window: the simulated device streams its
// fisheye channel over the private protocol, the network SDK's live
// preview hands the frames to a live play instance of the desktop client's
// application type; the stream is reported as fisheye (message 34), a
// panorama layout shows it dewarped (against the numpy reference on
// ffmpeg's decode of the frame shown), a drag turns it, mode 41 shows the
// plain picture again, and no inertia thread outlives the instance.
#include "fisheye_fixture.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <zt_devsim/devsim.h>

#include "ZTNet.h"
#include "ZTPlay.h"

#include "net_road.h"
#include "x_window.h"

using namespace std::chrono_literals;
using namespace fish_test;

namespace {

constexpr int kSize = 480;    // the fisheye picture
constexpr int kChannel = 1;   // the device's fisheye channel
constexpr int kW = 480, kH = 480; // the window: one pixel per picture pixel when plain

struct Road : zt_test::RoadState {
    ZTPLAY_HANDLE play = nullptr;
    bool feeding = true;
    bool key_seen = false; // a key frame began this stretch of feeding
    int fed = 0, refused = 0, unflagged = 0;
    std::vector<uint8_t> es; // what was fed, from the first key frame: the reference decodes it
    std::vector<unsigned> messages;

    static void on_data(void* frame, uint32_t length, void* user)
    {
        auto* r = static_cast<Road*>(user);
        auto* f = static_cast<__ZT_FRAME_S__*>(frame);
        const char kind = static_cast<char*>(frame)[4];
        if (kind != 'I' && kind != 'P')
            return;
        std::lock_guard<std::mutex> l(r->m);
        if (!(f->VideoHead.Flags & ZT_VFLAG_FISHEYE))
            ++r->unflagged;
        if (!r->feeding)
            return;
        // Feeding starts at a key frame, so the decoders never see a gap.
        if (!r->key_seen && kind != 'I')
            return;
        r->key_seen = true;
        if (ZTPlayInputNetFrame(r->play, f, int(length)) != 0)
            ++r->refused;
        const uint8_t* p = static_cast<uint8_t*>(frame);
        r->es.insert(r->es.end(), p + ZT_FRAME_HEAD_LEN, p + length);
        ++r->fed;
        r->cv.notify_all();
    }
    static void on_status(uint32_t, void*) {}
    static void on_message(unsigned msg, void* user)
    {
        auto* r = static_cast<Road*>(user);
        std::lock_guard<std::mutex> l(r->m);
        r->messages.push_back(msg);
    }
    // Feeds `frames` more frames, then stops feeding and lets the player
    // show the last of them.
    void feed(int frames)
    {
        std::unique_lock<std::mutex> l(m);
        feeding = true;
        key_seen = false;
        const int until = fed + frames;
        EXPECT_TRUE(cv.wait_for(l, 30s, [&] { return fed >= until; })) << fed << " frames fed";
        feeding = false;
        l.unlock();
        std::this_thread::sleep_for(700ms);
    }
    // ffmpeg's decode of the last frame fed.
    Planes last_picture()
    {
        std::vector<uint8_t> copy;
        {
            std::lock_guard<std::mutex> l(m);
            copy = es;
        }
        const std::string dir = binary_dir() + "/fisheye-frames";
        run_command("mkdir -p " + shell_quote(dir));
        const std::string in = dir + "/road_fed.h264", out = dir + "/road_fed.yuv";
        write_bytes(in, copy);
        Planes p;
        p.width = p.height = kSize;
        EXPECT_TRUE(run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + shell_quote(in) +
                                " -f rawvideo -pix_fmt yuv420p " + shell_quote(out)));
        std::vector<uint8_t> all = read_file(out);
        const size_t one = size_t(kSize) * kSize * 3 / 2;
        if (all.size() >= one)
            p.yuv.assign(all.end() - long(one), all.end());
        return p;
    }
};

// What the window shows, as RGBA rows (the player's child, read back).
std::vector<uint8_t> window_rgba(Display* dpy, Window parent)
{
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!zt_test::read_child(dpy, parent, px, w, h) || w != kW || h != kH)
        return rgba;
    rgba.resize(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        rgba[i * 4] = uint8_t(px[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(px[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(px[i]);
        rgba[i * 4 + 3] = 255;
    }
    return rgba;
}

} // namespace

TEST(FisheyeRoad, SimulatorFisheyeChannelDewarpedInANativeWindow)
{
    const char* display_name = std::getenv("DISPLAY");
    if (!display_name || !*display_name)
        GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
    zt_test::pin_gl_drivers();
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    Window parent = zt_test::open_test_window(dpy, kW, kH);
    const int threads_before = inertia_threads();

    ZTNetInit();
    ZTPlayInitPlayLib(4, 0, nullptr);
    zt_devsim::DeviceConfig cfg;
    cfg.fisheye_channel = kChannel;
    cfg.fisheye_size = kSize;
    zt_devsim::Device dev(cfg);

    Road road;
    road.play = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    ASSERT_NE(road.play, nullptr);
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
    ZTNetPreviewParam pp = zt_test::live_preview(kChannel, &Road::on_data, &Road::on_status, &road);
    void* preview = ZTNetStartPreviewV1(conn, &pp);
    ASSERT_NE(preview, nullptr);

    // The plain picture first, one pixel per picture pixel.
    road.feed(30);
    {
        std::lock_guard<std::mutex> l(road.m);
        EXPECT_EQ(std::count(road.messages.begin(), road.messages.end(), ZTPLAY_MSG_FISHEYE_FRAME), 1);
        EXPECT_EQ(road.unflagged, 0) << "every frame of the channel carries the fisheye flag";
    }
    Planes shown = road.last_picture();
    ASSERT_EQ(shown.yuv.size(), size_t(kSize) * kSize * 3 / 2);
    std::vector<uint8_t> plain = window_rgba(dpy, parent);
    ASSERT_EQ(plain.size(), size_t(kW * kH * 4));
    EXPECT_LE(plain_difference(shown, plain), 3);

    // The 360 degree panorama.
    ASSERT_EQ(ZTPlayFishSetMode(road.play, ztFISHEYE_COMB_TYPE_E(3)), 0);
    road.feed(10);
    shown = road.last_picture();
    std::vector<uint8_t> pano = window_rgba(dpy, parent);
    ASSERT_EQ(pano.size(), size_t(kW * kH * 4));
    EXPECT_EQ(inertia_threads(), threads_before + 1);
    void* bare = fishEyeCreate(); // the same defaults stand for the view's
    fishEyeSetMode(bare, 3);
    ztFISHEYE_ATTR_S a{};
    fishEyeGetParam(bare, &a);
    fishEyeRealese(&bare);
    std::vector<std::string> dirs{dump_case("road_pano360", shown, a, kW, kH, pano)};

    // A slow drag to the right turns it.
    auto mouse = [&](int event, float x, float y) {
        _FISH_CONTROL_REQ_S_ r = mouse_request(event, x, y, kW, kH);
        return ZTPlayFishControl(road.play, &r);
    };
    EXPECT_EQ(mouse(ZT_FISH_MOUSE_DOWN, 100, 240), 0);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(mouse(ZT_FISH_MOUSE_MOVE, 100.0f + i, 240), 0);
    EXPECT_EQ(mouse(ZT_FISH_MOUSE_UP, 120, 240), 0);
    road.feed(10);
    shown = road.last_picture();
    std::vector<uint8_t> turned = window_rgba(dpy, parent);
    for (int i = 1; i <= 20; ++i)
        a.views[0].pan -= 360.0f / (float(kW) * a.views[0].w);
    dirs.push_back(dump_case("road_pano360_turned", shown, a, kW, kH, turned));

    // Mode 41: the plain picture again.
    ASSERT_EQ(ZTPlayFishSetMode(road.play, ZT_FISHEYE_COMB_NONE), 0);
    road.feed(10);
    shown = road.last_picture();
    EXPECT_LE(plain_difference(shown, window_rgba(dpy, parent)), 3);

    ZTNetStopPreview(conn, &preview);
    ZTPlayStopPlay(road.play);
    ZTNetConnectionStop(&conn);
    ZTPlayDestroyPlayInstance(road.play);
    EXPECT_EQ(inertia_threads(), threads_before);
    {
        std::lock_guard<std::mutex> l(road.m);
        EXPECT_EQ(road.refused, 0);
        EXPECT_EQ(std::count(road.messages.begin(), road.messages.end(), ZTPLAY_MSG_FISHEYE_FRAME), 1);
        EXPECT_EQ(std::count(road.messages.begin(), road.messages.end(), ZTPLAY_MSG_NORMAL_FRAME), 0);
    }
    ZTNetRelease();
    XDestroyWindow(dpy, parent);
    XCloseDisplay(dpy);

    std::string report;
    EXPECT_TRUE(reference_agrees(dirs, report)) << report;
    std::printf("%s", report.c_str());
}
