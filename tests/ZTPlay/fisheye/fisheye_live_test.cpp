// The public path: a live instance (the desktop client's application type)
// fed H.264 fisheye frames sends message 34, shows the 360 degree panorama
// after ZTPlayFishSetMode (compared with the reference on ffmpeg's decode),
// turns it on a drag through ZTPlayFishControl, shows the plain picture again
// in mode 41, and leaves no inertia thread behind when destroyed.
#include "zt_test_env.h"
#include "fisheye_fixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "PlayInstance/NetStreamPlay.h"
#include "Video/VideoRenderWrapper.h"
#include "Video/apple/AppleRender.h"

using namespace fish_test;

TEST(FisheyeLive, SetModeShowsThePanoramaDragTurnsItAndModeNoneReturns)
{
    const int size = 480, W = 360, H = 240;
    // The pattern moves: the view shows the clip's last picture.
    std::vector<AccessUnit> aus;
    Planes decoded;
    ASSERT_NO_FATAL_FAILURE(fisheye_clip(size, aus, decoded));

    const int before = inertia_threads();
    ZTPlayInitPlayLib(4, 0, nullptr);
    ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    ASSERT_NE(h, nullptr);
    Messages msgs;
    ZTPlaySetCallbackMessageEx(h, &Messages::on, &msgs);
    ZTPlayWndExParam options{};
    ASSERT_EQ(ZTPlaySetPlayWndEx(h, zt_test::no_such_window(), &options), 0); // no window: offscreen
    auto* play = static_cast<CNetStreamPlay*>(static_cast<CPlayInstance*>(h));
    auto* render = dynamic_cast<CAppleRender*>(play->RenderWrapperForTest()->GetRender());
    ASSERT_NE(render, nullptr);
    MacRenderImplView* view = render->GetImplView();
    view->SetFrameSize(W, H);
    view->reshape();
    view->EnableReadBack(true);
    ZTPlaySetPlayMode(h, ZTPLAY_MODE_NORMAL);
    ASSERT_EQ(ZTPlayStartPlay(h), 0);

    ClipFeed feed{h, aus, size};
    // Feeds the whole clip again and gives the last frame shown: the picture
    // once it has stood still for half a second (the pattern moves every
    // frame, and a loaded machine may still be catching up after the feed).
    auto show = [&] {
        feed();
        std::vector<uint8_t> last, now;
        int w = 0, hh = 0;
        view->ReadLastFrame(last, w, hh);
        for (int still = 0, tries = 0; still < 5 && tries < 150; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            view->ReadLastFrame(now, w, hh);
            still = now == last ? still + 1 : 0;
            last.swap(now);
        }
        return last;
    };
    const std::vector<uint8_t> plain = show();
    ASSERT_EQ(plain.size(), size_t(W * H * 4));
    EXPECT_EQ(msgs.count(ZTPLAY_MSG_FISHEYE_FRAME), 1);

    ASSERT_EQ(ZTPlayFishSetMode(h, ztFISHEYE_COMB_TYPE_E(3)), 0);
    const std::vector<uint8_t> pano = show();
    EXPECT_NE(pano, plain);
    EXPECT_EQ(inertia_threads(), before + 1);

    // The same default set in a bare engine stands for the view's.
    void* bare = fishEyeCreate();
    fishEyeSetMode(bare, 3);
    ztFISHEYE_ATTR_S a{};
    fishEyeGetParam(bare, &a);
    std::vector<std::string> dirs{dump_case("live_pano360", decoded, a, W, H, pano)};

    // A slow drag to the right (no fling): the panorama turns.
    auto mouse = [&](int event, float x, float y) {
        _FISH_CONTROL_REQ_S_ r = mouse_request(event, x, y, W, H);
        return ZTPlayFishControl(h, &r);
    };
    EXPECT_EQ(mouse(ZT_FISH_MOUSE_DOWN, 100, 120), 0);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(mouse(ZT_FISH_MOUSE_MOVE, 100.0f + i, 120), 0);
    EXPECT_EQ(mouse(ZT_FISH_MOUSE_UP, 120, 120), 0);
    const std::vector<uint8_t> turned = show();
    EXPECT_NE(turned, pano);
    for (int i = 1; i <= 20; ++i)
        a.views[0].pan -= 360.0f * 1.0f / (float(W) * a.views[0].w);
    dirs.push_back(dump_case("live_pano360_turned", decoded, a, W, H, turned));
    fishEyeRealese(&bare);

    ASSERT_EQ(ZTPlayFishSetMode(h, ZT_FISHEYE_COMB_NONE), 0);
    const std::vector<uint8_t> back = show();
    EXPECT_EQ(back, plain) << "mode 41: the plain picture";

    ZTPlayStopPlay(h);
    ZTPlayDestroyPlayInstance(h);
    EXPECT_EQ(inertia_threads(), before);

    std::string report;
    EXPECT_TRUE(reference_agrees(dirs, report)) << report;
    std::printf("%s", report.c_str());
}
