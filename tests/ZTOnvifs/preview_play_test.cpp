// A preview from GStreamer's RTSP server fed into a live play instance that
// draws into an X window: every video frame handed out becomes a picture,
// and the window shows the clip's colours.
#include "ZTPlay.h"
#include "preview_fixture.h"
#include "x_window.h"
#include "zt_test_env.h"

#include <gtest/gtest.h>

#include <set>

using namespace onvif_test;

namespace {

struct Play {
    ZTPLAY_HANDLE play = nullptr;
    std::mutex m;
    std::set<int32_t> fed, shown;
    int refused = 0;

    static int on_render(__ZT_PICTURE_S__* picture, void* user, void*)
    {
        auto* p = static_cast<Play*>(user);
        std::lock_guard<std::mutex> l(p->m);
        p->shown.insert(picture->Head.FrameNo);
        return 1;
    }
};

class PreviewPlay : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        ZTPlayInitPlayLib(4, 0, nullptr);
        ZTOnvifInit();
    }
    static void TearDownTestSuite() { ZTOnvifRelease(); }
};

} // namespace

TEST_P(PreviewPlay, EveryFrameBecomesAPictureInTheWindow)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
    zt_test::pin_gl_drivers();
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    Window parent = zt_test::open_test_window(dpy, 320, 240);

    std::string mount = GetParam();
    OnvifSim sim(R"({"profiles": 1, "gst": [")" + mount + R"("], "stream_paths": [")" + mount + R"("], "cache": ")" +
                 zt_test::cache_dir() + R"("})");
    ConnRecorder conn;
    void* dev = login(sim, conn);
    ASSERT_NE(dev, nullptr);

    Play play;
    play.play = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    ASSERT_NE(play.play, nullptr);
    ZTPlayManyCallbacks cbs{};
    cbs.user = &play;
    cbs.video_render = &Play::on_render;
    ZTPlayRegisterManyCallbacks(play.play, &cbs);
    ASSERT_EQ(ZTPlaySetPlayWnd(play.play, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))), 0);
    ASSERT_EQ(ZTPlayStartPlay(play.play), 0);

    PreviewRecorder rec;
    rec.also = [&](void* frame, uint32_t length) {
        auto* f = static_cast<__ZT_FRAME_S__*>(frame);
        int r = ZTPlayInputNetFrame(play.play, f, static_cast<int>(length));
        std::lock_guard<std::mutex> l(play.m);
        if (f->FrameType != 'A')
            play.fed.insert(f->FrameNo);
        if (r != 0)
            ++play.refused;
    };
    ZTNetPreviewParam pp = rec.param(0);
    int32_t index = ZTOnvifStartPreview(dev, &pp);
    ASSERT_GT(index, 0);
    EXPECT_TRUE(rec.wait([&] { return rec.video_count() >= 50; }, 30000));
    ZTOnvifStopPreview(dev, index);
    // The last frames are still on their way through the player.
    EXPECT_TRUE(wait_until(
        [&] {
            std::lock_guard<std::mutex> l(play.m);
            return play.shown.size() >= play.fed.size();
        },
        10000));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    bool coloured = false;
    for (int i = 0; i < 50 && !coloured; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        if (!zt_test::read_child(dpy, parent, px, w, h))
            continue;
        std::set<uint32_t> colours(px.begin(), px.end());
        coloured = colours.size() > 8;
    }
    ZTPlayStopPlay(play.play);
    ZTOnvifConnectionStop(&dev);
    ZTPlayDestroyPlayInstance(play.play);
    XDestroyWindow(dpy, parent);
    XCloseDisplay(dpy);

    std::lock_guard<std::mutex> l(play.m);
    EXPECT_GE(play.fed.size(), 50u);
    EXPECT_EQ(play.shown, play.fed) << play.shown.size() << " pictures for " << play.fed.size() << " frames";
    EXPECT_EQ(play.refused, 0);
    EXPECT_TRUE(coloured) << "the window shows no picture";
}

INSTANTIATE_TEST_SUITE_P(Mounts, PreviewPlay, ::testing::Values("h264", "h264slices", "h265", "mjpeg"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });
