// Overlays of a live play instance through the C interface: the draw
// callback registered between ZTPlaySetPlayWndEx and ZTPlayStartPlay runs
// for every picture shown, and what it draws with ZTPlayDrawSolidRect and
// ZTPlayDrawPicture lands on ffmpeg-made red pictures where the view
// fractions say. Without a renderer the operations give their fixed results.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "zt_test_env.h"
#include "PlayInstance/NetStreamPlay.h"
#include "Video/VideoRenderWrapper.h"
#include "Video/apple/AppleRender.h"
#include "view_fixture.h"

using namespace zt_view_test;

namespace {

// Checks overlay drawing on a play instance, both with no renderer and with an offscreen one. Live
// is the user pointer of the callbacks: on_render notes the number of the picture and lets the
// player draw it, and on_draw lays the overlays over it and counts results that differ from those
// expected. The test thread sets the handle and the two picture ids before the start, as they are
// plain fields the callbacks read. It then feeds frames, waits on shown_count, stops the player,
// and judges the counters and the last frame's pixels.
struct Live {
    ZTPLAY_HANDLE h = nullptr;
    int picture = 0;
    int undecodable = 0; // a handle whose bytes are no PNG
    std::atomic<int> draws{0}, failures{0}, renders{0}, undecodable_drawn{0};
    std::mutex m;
    std::set<int> shown;

    static void on_draw(void*, void* user)
    {
        auto* l = static_cast<Live*>(user);
        ++l->draws;
        zt_color green{0.0f, 1.0f, 0.0f};
        // A zt_rect holds left, top, right and bottom as fractions of the view, so on 200 x 100
        // the corner rectangle 0, 0, 0.1, 0.2 is 20 by 20 pixels.
        zt_rect solid{0.25f, 0.5f, 0.5f, 1.0f};
        zt_rect corner{0.0f, 0.0f, 0.1f, 0.2f};
        // The comparison binds tighter than +=, so each call adds 0 or 1. Results are counted here
        // and judged by the test after the stop.
        l->failures += ZTPlaySetColor(l->h, &green) != 0;
        l->failures += ZTPlayDrawSolidRect(l->h, &solid, 1, 1.0f) != 0;
        l->failures += ZTPlayDrawPicture(l->h, l->picture, &corner, 1.0f) != 0;
        l->undecodable_drawn += ZTPlayDrawPicture(l->h, l->undecodable, &corner, 1.0f) != -1;
    }
    static int on_render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* l = static_cast<Live*>(user);
        ++l->renders;
        std::lock_guard<std::mutex> lock(l->m);
        // A set, so a picture rendered twice counts once here but twice in renders.
        l->shown.insert(pic->Head.FrameNo);
        return 1; // the player draws it
    }
    size_t shown_count()
    {
        std::lock_guard<std::mutex> lock(m);
        return shown.size();
    }
};

// Empty callbacks that give the register calls below a valid function pointer.
void no_draw(void*, void*) {}
void no_draw_fun(void*, unsigned, unsigned, void*, unsigned, unsigned) {}
int no_before(void*, void*) { return 0; }
void no_zoom(void*) {}

} // namespace

// A live instance without a renderer: never given a view, or given none
// (pictures for a picture callback only).
TEST(LiveOverlay, WithoutRendererOperationsGiveTheirFixedResults)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    for (bool set_none : {false, true}) {
        SCOPED_TRACE(set_none ? "view set to none" : "no view set");
        ZTPLAY_HANDLE h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
        ASSERT_NE(h, nullptr);
        if (set_none) {
            ZTPlayWndExParam options{};
            ASSERT_EQ(ZTPlaySetPlayWndEx(h, nullptr, &options), 0);
        }
        // The eight signature bytes of a PNG with no image behind them, passed with length 8.
        const char png[] = "\x89PNG\r\n\x1a\n";
        __osd_info_t osd{};
        __osd_info_t all[36];
        bool used[36];
        zt_rect r{0.1f, 0.1f, 0.2f, 0.2f};
        zt_color c{1.0f, 0.0f, 0.0f};
        ZTPlayZoomCallbackParam zoom{no_zoom, nullptr};
        // The calls run in order while the table is built, before any result is compared, so one
        // wrong result does not keep the later operations from running. The first eight entries
        // expect 0, the other ten -1.
        struct Case {
            const char* what;
            int got, want;
        } cases[] = {
            {"SetOsdString", ZTPlaySetOsdString(h, 0, &osd), 0},
            {"RemoveOsdstring", ZTPlayRemoveOsdstring(h, 0), 0},
            {"GetAllOsdstring", ZTPlayGetAllOsdstring(h, all, used), 0},
            {"RegisterDrawFun", ZTPlayRegisterDrawFun(h, no_draw_fun, nullptr), 0},
            {"AdjustViewArea", ZTPlayAdjustViewArea(h, 0, 160, 0, 120), 0},
            {"FishSetMode", ZTPlayFishSetMode(h, ZT_FISHEYE_COMB_NONE), 0},
            {"FishControl", ZTPlayFishControl(h, nullptr), 0},
            {"RegisterBeforeRenderCallback", ZTPlayRegisterBeforeRenderCallback(h, no_before, nullptr), 0},
            {"RegisterSdkwrapperDrawCallback", ZTPlayRegisterSdkwrapperDrawCallback(h, no_draw, nullptr), -1},
            {"UploadPictureFromMemory", ZTPlayUploadPictureFromMemory(h, png, 8), -1},
            {"DeletePicture", ZTPlayDeletePicture(h, 1), -1},
            {"SetColor", ZTPlaySetColor(h, &c), -1},
            {"DrawLine", ZTPlayDrawLine(h, &r, 1), -1},
            {"DrawRect", ZTPlayDrawRect(h, &r, 1), -1},
            {"DrawSolidRect", ZTPlayDrawSolidRect(h, &r, 1, 0.5f), -1},
            {"DrawHollowCircle", ZTPlayDrawHollowCircle(h, &r, 1), -1},
            {"DrawText", ZTPlayDrawText(h, "x", &r), -1},
            {"DrawPicture", ZTPlayDrawPicture(h, 1, &r, 1.0f), -1},
        };
        for (const Case& k : cases)
            EXPECT_EQ(k.got, k.want) << k.what;
        ZTPlayRenderActualProportion(h, 1);
        ZTPlaySetZoomCallback(h, &zoom);
        // Odd start values show that the size query reports success yet leaves both outputs
        // untouched: with zeros, a write of 0 would go unnoticed.
        int w = -7, ht = -9;
        EXPECT_EQ(ZTPlayGetPlayPicSize(h, &w, &ht), 0);
        EXPECT_EQ(w, -7);
        EXPECT_EQ(ht, -9);
        ZTPlayDestroyPlayInstance(h);
    }
}

// The client's order: view, draw callback and overlay picture, then start;
// frames go in by ZTPlayInputNetFrame and show in an offscreen view.
TEST(LiveOverlay, DrawCallbackRunsPerShownPictureAndItsOverlaysLand)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    // A view id that is no window gives the renderer an offscreen view.
    void* view = zt_test::no_such_window();
    XConnection x;
    if (x.get()) {
        // With an X server the id is one that did exist: the window is made and destroyed, and
        // XSync waits until the server has handled that before the id is used as a view. Without a
        // server the id from no_such_window stays.
        Window gone = x.make_window(16, 16);
        XDestroyWindow(x.get(), gone);
        XSync(x.get(), False);
        view = reinterpret_cast<void*>(gone);
    }
    MediaSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.frames = 10;
    spec.gop = 5;
    spec.source = "color=c=red";
    std::vector<AccessUnit> aus = access_units(spec);
    ASSERT_EQ(aus.size(), 10u);
    std::vector<uint8_t> png = yellow_png();
    ASSERT_FALSE(png.empty());

    Live live;
    live.h = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    ASSERT_NE(live.h, nullptr);
    ZTPlayWndExParam options{};
    ASSERT_EQ(ZTPlaySetPlayWndEx(live.h, view, &options), 0);
    // The handle is untyped, so it is cast to CPlayInstance first and from there down to the class
    // that gives access to the renderer. The renderer must already exist here, before the start.
    auto* play = static_cast<CNetStreamPlay*>(static_cast<CPlayInstance*>(live.h));
    ASSERT_NE(play->RenderWrapperForTest(), nullptr);
    auto* render = dynamic_cast<CAppleRender*>(play->RenderWrapperForTest()->GetRender());
    ASSERT_NE(render, nullptr);
    MacRenderImplView* impl = render->GetImplView();
    ASSERT_FALSE(impl->IsWindowed());
    // A size other than the stream's 320 x 240, so the checks below can tell view fractions from
    // picture pixels: 0.25 of 200 is column 50, while 0.25 of 320 would be column 80.
    impl->SetFrameSize(200, 100);
    impl->reshape();
    impl->EnableReadBack(true);

    ZTPlaySetCushionRange(live.h, 1, 200);
    ASSERT_EQ(ZTPlayRegisterSdkwrapperDrawCallback(live.h, &Live::on_draw, &live), 0);
    // Ids count up from 1 in upload order. Both uploads come before the start, so on_draw never
    // sees an id of 0.
    live.picture = ZTPlayUploadPictureFromMemory(live.h, reinterpret_cast<const char*>(png.data()), int(png.size()));
    ASSERT_EQ(live.picture, 1);
    // The upload accepts bytes it cannot decode and hands out the next id; the error shows up at
    // drawing, where on_draw expects -1.
    live.undecodable = ZTPlayUploadPictureFromMemory(live.h, "not a png at all", 16);
    ASSERT_EQ(live.undecodable, 2);
    ZTPlayManyCallbacks cbs{};
    cbs.user = &live;
    cbs.video_render = &Live::on_render;
    ASSERT_EQ(ZTPlayRegisterManyCallbacks(live.h, &cbs), 0);
    // Reaching the renderer: its own index check answers.
    __osd_info_t osd{};
    std::strcpy(osd.text, "cam 1");
    // Slots run from 0 to 35, so 36 is the first index out of range.
    EXPECT_EQ(ZTPlaySetOsdString(live.h, 36, &osd), -1);
    EXPECT_EQ(ZTPlaySetOsdString(live.h, 3, &osd), 0);
    __osd_info_t all[36];
    bool used[36] = {};
    ASSERT_EQ(ZTPlayGetAllOsdstring(live.h, all, used), 0);
    EXPECT_TRUE(used[3]);
    EXPECT_STREQ(all[3].text, "cam 1");
    ASSERT_EQ(ZTPlayStartPlay(live.h), 0);

    const uint64_t t0 = 1700000000000000ull;
    for (size_t i = 0; i < aus.size(); ++i) {
        std::vector<uint8_t> f = make_frame(aus[i], spec, int32_t(i + 1), t0 + i * 40000u);
        ASSERT_EQ(ZTPlayInputNetFrame(live.h, as_frame(f), int(f.size())), 0) << "frame " << i + 1;
    }
    // Frame numbers are distinct, so the set reaches ten when each picture has been shown at least
    // once.
    EXPECT_TRUE(eventually([&] { return live.shown_count() == aus.size(); }, 20000))
        << live.shown_count() << " of " << aus.size() << " pictures shown";
    // Stop before comparing: while pictures still flow, renders can already be one ahead of draws,
    // because the two callbacks count at different moments.
    ZTPlayStopPlay(live.h);

    // At least, not exactly, since a picture may be rendered more than once.
    EXPECT_GE(live.renders.load(), int(aus.size()));
    EXPECT_EQ(live.draws.load(), live.renders.load()) << "one draw callback per picture shown";
    EXPECT_EQ(live.failures.load(), 0);
    EXPECT_EQ(live.undecodable_drawn.load(), 0) << "drawing an undecodable picture gives -1";
    Frame f;
    ASSERT_TRUE(impl->ReadLastFrame(f.rgba, f.width, f.height));
    ASSERT_EQ(f.width, 200);
    ASSERT_EQ(f.height, 100);
    // Solid 0.25..0.5 x 0.5..1.0 of 200 x 100: columns 50..99, rows 50..99.
    EXPECT_TRUE(is_green(f.at(50, 50)));
    EXPECT_TRUE(is_green(f.at(99, 99)));
    // Columns 49 and 100 and row 49 lie one pixel outside the rectangle, so an edge that is off by
    // one shows as green here.
    EXPECT_TRUE(is_red(f.at(49, 75)));
    EXPECT_TRUE(is_red(f.at(100, 75)));
    EXPECT_TRUE(is_red(f.at(75, 49)));
    // Picture 0..0.1 x 0..0.2: columns 0..19, rows 0..19.
    Rgb y = f.at(10, 10);
    EXPECT_TRUE(y.r > 230 && y.g > 230 && y.b < 30) << y.r << "," << y.g << "," << y.b;
    EXPECT_TRUE(is_red(f.at(25, 10)));
    int w = 0, h = 0;
    // The size reported is that of the stream, not the 200 x 100 of the view.
    EXPECT_EQ(ZTPlayGetPlayPicSize(live.h, &w, &h), 0);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    ZTPlayDestroyPlayInstance(live.h);
}
