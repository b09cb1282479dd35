// The public path of a host other than the desktop client (application
// type 0): a live instance fed H.264 fisheye frames sends message 34 and
// shows the picture in the plain view; ZTPlayFishSetMode swaps in the
// fisheye view, which shows the 360 degree panorama (against the reference
// on ffmpeg's decode) and turns it on a drag; mode 41 gives the plain view
// and picture again; destroying the instance leaves no inertia thread.
#include "zt_test_env.h"
#include "fisheye_fixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "PlayInstance/NetStreamPlay.h"
#include "Video/VideoRenderWrapper.h"
#include "Video/safari/AppleRenderImplView.h"
#include "Video/safari/FishEyeAppleRenderImplView.h"
#include "Video/safari/SafariRender.h"

using namespace fish_test;

namespace {

bool wait_until(const std::function<bool()>& done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Reads until two read-backs 150 ms apart agree: on a loaded machine the
// last pictures of a feed may still be on their way to the view.
bool settled(const std::function<bool()>& read, std::vector<uint8_t>& frame)
{
    if (!wait_until(read))
        return false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::vector<uint8_t> before = frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (read() && frame == before)
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
    }
}

// BT.601 studio range, as libyuv converts for the plain view.
Rgb bt601(int y, int u, int v)
{
    const double Y = 1.164 * (y - 16), U = u - 128.0, V = v - 128.0;
    auto c = [](double x) { return int(std::lround(std::min(std::max(x, 0.0), 255.0))); };
    return {c(Y + 1.596 * V), c(Y - 0.391 * U - 0.813 * V), c(Y + 2.018 * U)};
}

} // namespace

TEST(HostsLive, PlainThenFisheyeViewThenPlainAgain)
{
    const int size = 480, W = 360, H = 240;
    std::vector<AccessUnit> aus;
    Planes last; // the clip's last picture, which the views show
    ASSERT_NO_FATAL_FAILURE(fisheye_clip(size, aus, last));

    const int before = inertia_threads();
    ZTPlayInitPlayLib(0, 0, nullptr);
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    ASSERT_NE(h, nullptr);
    Messages msgs;
    ZTPlaySetCallbackMessageEx(h, &Messages::on, &msgs);
    ZTPlayWndExParam options{};
    ASSERT_EQ(ZTPlaySetPlayWndEx(h, zt_test::no_such_window(), &options), 0); // no such window: offscreen
    VideoRenderWrapper* wrapper = static_cast<CNetStreamPlay*>(static_cast<CPlayInstance*>(h))->RenderWrapperForTest();
    auto safari = [&] { return dynamic_cast<CSafariRender*>(wrapper->GetRender()); };
    ASSERT_NE(safari(), nullptr);
    ASSERT_NE(safari()->GetPlainView(), nullptr);
    safari()->GetPlainView()->SetFrameSize(size, size);
    safari()->GetPlainView()->EnableReadBack(true);
    ZTPlaySetPlayMode(h, ZTPLAY_MODE_NORMAL);
    ASSERT_EQ(ZTPlayStartPlay(h), 0);

    ClipFeed feed{h, aus, size};
    // The plain view, one pixel per picture pixel, shows the picture.
    auto plain_frame = [&] {
        AppleRenderImplView* v = safari()->GetPlainView();
        std::vector<uint8_t> rgba;
        int w = 0, hh = 0;
        EXPECT_TRUE(settled([&] { return v->ReadLastFrame(rgba, w, hh) && w == size; }, rgba));
        return rgba;
    };
    feed();
    std::vector<uint8_t> plain = plain_frame();
    ASSERT_EQ(plain.size(), size_t(size * size * 4));
    EXPECT_EQ(msgs.count(ZTPLAY_MSG_FISHEYE_FRAME), 1);
    int worst = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgb e = bt601(last.y()[size_t(y) * size + x], last.u()[size_t(y / 2) * (size / 2) + x / 2],
                          last.v()[size_t(y / 2) * (size / 2) + x / 2]);
            Rgb g = at(plain, size, x, y);
            worst = std::max({worst, std::abs(e.r - g.r), std::abs(e.g - g.g), std::abs(e.b - g.b)});
        }
    EXPECT_LE(worst, 3);

    // A layout: the fisheye view takes over.
    ASSERT_EQ(ZTPlayFishSetMode(h, ztFISHEYE_COMB_TYPE_E(3)), 0);
    ASSERT_NE(safari(), nullptr);
    FishEyeAppleRenderImplView* fish = safari()->GetFishView();
    ASSERT_NE(fish, nullptr);
    fish->SetFrameSize(W, H);
    fish->EnableReadBack(true);
    auto fish_frame = [&] {
        feed();
        std::vector<uint8_t> rgba;
        int w = 0, hh = 0;
        EXPECT_TRUE(settled([&] { return fish->ReadLastFrame(rgba, w, hh); }, rgba));
        return rgba;
    };
    const std::vector<uint8_t> pano = fish_frame();
    ASSERT_EQ(pano.size(), size_t(W * H * 4));
    EXPECT_EQ(inertia_threads(), before + 1);
    ztFISHEYE_ATTR_S a{};
    fishEyeGetParam(fish->EngineForTest(), &a);
    EXPECT_EQ(a.comb, 3u);
    std::vector<std::string> dirs{dump_case("hosts_live_pano360", last, a, W, H, pano)};

    auto mouse = [&](int event, float x, float y) {
        _FISH_CONTROL_REQ_S_ r = mouse_request(event, x, y, W, H);
        return ZTPlayFishControl(h, &r);
    };
    EXPECT_EQ(mouse(ZT_FISH_MOUSE_DOWN, 100, 120), 0);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(mouse(ZT_FISH_MOUSE_MOVE, 100.0f + i, 120), 0);
    EXPECT_EQ(mouse(ZT_FISH_MOUSE_UP, 120, 120), 0);
    const std::vector<uint8_t> turned = fish_frame();
    EXPECT_NE(turned, pano);
    fishEyeGetParam(fish->EngineForTest(), &a);
    dirs.push_back(dump_case("hosts_live_pano360_turned", last, a, W, H, turned));

    // Back to no dewarping: a plain view again, the same picture.
    ASSERT_EQ(ZTPlayFishSetMode(h, ZT_FISHEYE_COMB_NONE), 0);
    ASSERT_NE(safari()->GetPlainView(), nullptr);
    EXPECT_EQ(inertia_threads(), before);
    safari()->GetPlainView()->SetFrameSize(size, size);
    safari()->GetPlainView()->EnableReadBack(true);
    feed();
    EXPECT_EQ(plain_frame(), plain);

    ZTPlayStopPlay(h);
    ZTPlayDestroyPlayInstance(h);
    EXPECT_EQ(inertia_threads(), before);
    EXPECT_EQ(msgs.count(ZTPLAY_MSG_FISHEYE_FRAME), 1);

    std::string report;
    EXPECT_TRUE(reference_agrees(dirs, report)) << report;
    std::printf("%s", report.c_str());
}
