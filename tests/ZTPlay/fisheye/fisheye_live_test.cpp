// The public path: a live instance (the desktop client's application type)
// fed H.264 fisheye frames sends message 34, shows the 360 degree panorama
// after ZTPlayFishSetMode (compared with the reference on ffmpeg's decode),
// turns it on a drag through ZTPlayFishControl, shows the plain picture again
// in mode 41, and leaves no inertia thread behind when destroyed.
#include "zt_test_env.h"
#include "fisheye_fixture.h"

#include <dirent.h>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "PlayInstance/NetStreamPlay.h"
#include "Video/VideoRenderWrapper.h"
#include "Video/apple/AppleRender.h"

using namespace fish_test;

namespace {

int inertia_threads()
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

} // namespace

TEST(FisheyeLive, SetModeShowsThePanoramaDragTurnsItAndModeNoneReturns)
{
    const int size = 480, W = 360, H = 240;
    std::string es = cache_dir() + "/fisheye_480.h264";
    ASSERT_TRUE(cached_file(es, [&](const std::string& tmp) {
        return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i " + shell_quote(fisheye_source()) +
                           " -vf " + shell_quote(fisheye_filter(size)) +
                           " -frames:v 10 -pix_fmt yuv420p -c:v libx264 -qp 0 -bf 0 -g 5 -f h264 " + shell_quote(tmp));
    }));
    std::vector<AccessUnit> aus = load_access_units(es, Codec::H264);
    ASSERT_EQ(aus.size(), 10u);
    std::string yuv = cache_dir() + "/fisheye_480_decoded_all.yuv";
    ASSERT_TRUE(cached_file(yuv, [&](const std::string& tmp) {
        return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + shell_quote(es) +
                           " -f rawvideo -pix_fmt yuv420p " + shell_quote(tmp));
    }));
    // The pattern moves: the view shows the clip's last picture.
    Planes decoded;
    decoded.width = decoded.height = size;
    std::vector<uint8_t> all = read_file(yuv);
    const size_t one = size_t(size) * size * 3 / 2;
    ASSERT_EQ(all.size(), one * 10);
    decoded.yuv.assign(all.end() - long(one), all.end());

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

    uint64_t t = 1700000000000000ull;
    int number = 0;
    // Feeds the whole clip again and gives the last frame shown.
    auto show = [&] {
        for (const AccessUnit& au : aus) {
            std::vector<uint8_t> f = make_frame(au.data, ZT_VCODEC_H264, au.key ? 'I' : 'P', ++number, size, size, t,
                                                25, ZT_VFLAG_FISHEYE);
            t += 40000;
            EXPECT_EQ(ZTPlayInputNetFrame(h, as_frame(f), int(f.size())), 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        std::vector<uint8_t> rgba;
        int w = 0, hh = 0;
        view->ReadLastFrame(rgba, w, hh);
        return rgba;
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
        _FISH_CONTROL_REQ_S_ r{};
        r.kind = ZT_FISH_REQ_MOUSE;
        r.u.mouse.event = event;
        r.u.mouse.x = x / W;
        r.u.mouse.y = y / H;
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
