// The shown picture comes back when the video window loses its pixels:
// a window over it goes away, its area is cleared, its parent is resized.
// The renderer's view hears of it from the X server (its redraw hook), and a
// live play instance draws the shown picture again without a new one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "zt_test_env.h"
#include "PlayInstance/NetStreamPlay.h"
#include "Video/VideoRenderWrapper.h"
#include "Video/apple/AppleRender.h"
#include "view_fixture.h"

using namespace zt_view_test;

namespace {

// What takes the picture away, done with the client's own connection.
struct Loss {
    const char* what;
    enum { kCoverUncover, kClear, kResize, kHideShow } how;
};
const Loss kLosses[] = {
    {"a window over the video is taken away", Loss::kCoverUncover},
    {"the video's area is cleared", Loss::kClear},
    {"the parent is resized", Loss::kResize},
    {"the parent is hidden and shown again", Loss::kHideShow},
};

class ExposeRedraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x_.get())
            GTEST_SKIP() << "no X display (run under xvfb-run)";
    }

    // Redirected, what it shows is ours alone; a window inside it still
    // covers the video and takes its pixels.
    Window window(int w, int h) { return kept_window(x_, w, h, redirected_); }

    // size: the parent's size, changed by a resize.
    void lose_picture(const Loss& loss, Window parent, Window video, int& w, int& h)
    {
        Display* d = x_.get();
        switch (loss.how) {
        case Loss::kCoverUncover: {
            Window cover = XCreateSimpleWindow(d, parent, 0, 0, unsigned(w), unsigned(h), 0, 0,
                                               WhitePixel(d, DefaultScreen(d)));
            XMapRaised(d, cover);
            XSync(d, False);
            XDestroyWindow(d, cover);
            break;
        }
        case Loss::kClear:
            XClearArea(d, video, 0, 0, 0, 0, True);
            break;
        case Loss::kResize:
            w = w == 320 ? 400 : 320; // larger: the new area shows only what is drawn again
            h = h == 240 ? 300 : 240;
            XResizeWindow(d, parent, unsigned(w), unsigned(h));
            break;
        case Loss::kHideShow:
            XUnmapWindow(d, parent);
            XSync(d, False);
            XMapWindow(d, parent);
            break;
        }
        XSync(d, False);
    }

    bool shows_red(Window parent, int w, int h)
    {
        const int xs[] = {1, w / 2, w - 2};
        const int ys[] = {1, h / 2, h - 2};
        for (int y : ys)
            for (int x : xs)
                if (!is_red(x_.pixel(parent, x, y)))
                    return false;
        return true;
    }

    XConnection x_;
    bool redirected_ = false;
};

void count_call(void* user) { ++*static_cast<std::atomic<int>*>(user); }
void count_draw(void*, void* user) { ++*static_cast<std::atomic<int>*>(user); }

} // namespace

// The view's hook runs for each loss, and no longer once it is removed.
TEST_F(ExposeRedraw, ViewHookRunsWhenTheWindowLosesItsPixels)
{
    std::vector<Picture> pictures = red_pictures(320, 240, 1);
    ASSERT_EQ(pictures.size(), 1u);
    int w = 320, h = 240;
    Window parent = window(w, h);
    std::atomic<int> calls{0};
    {
        CAppleRender render(reinterpret_cast<void*>(parent), false, nullptr, nullptr);
        MacRenderImplView* view = render.GetImplView();
        ASSERT_TRUE(view->IsWindowed());
        render.SetRedrawHook(&count_call, &calls);
        bool rendered = false;
        ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
        ASSERT_TRUE(rendered);
        const Window video = view->NativeWindow();
        for (const Loss& loss : kLosses) {
            SCOPED_TRACE(loss.what);
            // Events of earlier steps may still be on their way: wait until
            // the count stands still before taking it.
            int before = calls.load();
            while (eventually([&] { return calls.load() != before; }, 300))
                before = calls.load();
            lose_picture(loss, parent, video, w, h);
            EXPECT_TRUE(eventually([&] { return calls.load() > before; }, 15000)) << "no redraw asked for";
        }
        render.SetRedrawHook(nullptr, nullptr);
        const int after_removal = calls.load();
        XClearArea(x_.get(), video, 0, 0, 0, 0, True);
        XSync(x_.get(), False);
        EXPECT_FALSE(eventually([&] { return calls.load() != after_removal; }, 500)) << "called after removal";
    }
    XDestroyWindow(x_.get(), parent);
    XSync(x_.get(), False);
}

// A tile on a hidden page: pictures that reach a view whose window is not
// viewable draw nothing (not even the draw callback's overlays); shown
// again, the next picture draws.
TEST_F(ExposeRedraw, ViewInAHiddenWindowDrawsNothing)
{
    std::vector<Picture> pictures = red_pictures(320, 240, 1);
    ASSERT_EQ(pictures.size(), 1u);
    Window page = window(320, 240);
    Display* d = x_.get();
    Window tile = XCreateSimpleWindow(d, page, 0, 0, 320, 240, 0, 0, WhitePixel(d, DefaultScreen(d)));
    XMapWindow(d, tile);
    XSync(d, False);
    std::atomic<int> draws{0};
    {
        CAppleRender render(reinterpret_cast<void*>(tile), false, nullptr, nullptr);
        ASSERT_TRUE(render.GetImplView()->IsWindowed());
        render.RegisterSdkwrapperDrawCallback(&count_draw, &draws);
        bool rendered = false;
        ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
        EXPECT_EQ(draws.load(), 1);
        // The page hidden (the tile's own window stays mapped), then the
        // tile itself.
        XUnmapWindow(d, page);
        XSync(d, False);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
        XMapWindow(d, page);
        XUnmapWindow(d, tile);
        XSync(d, False);
        ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
        EXPECT_EQ(draws.load(), 1) << "drawn while hidden";
        XMapWindow(d, tile);
        XSync(d, False);
        ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
        EXPECT_EQ(draws.load(), 2);
        if (redirected_) {
            EXPECT_TRUE(eventually([&] { return shows_red(tile, 320, 240); }, 15000));
        }
    }
    XDestroyWindow(d, page);
    XSync(d, False);
}

// Hidden from further up, or by a window the tile's page was moved into
// while the view was drawing: the view hears of every ancestor it has now,
// so each way draws nothing until it is undone, and then the next picture
// draws. Windows: top > page > tile > video, plus a mapped top `other`.
TEST_F(ExposeRedraw, ViewHiddenByAnyAncestorDrawsNothing)
{
    std::vector<Picture> pictures = red_pictures(320, 240, 1);
    ASSERT_EQ(pictures.size(), 1u);
    Display* d = x_.get();
    struct Windows {
        Window top, page, tile, other;
    };
    using Step = void (*)(Display*, const Windows&);
    struct Way {
        const char* what;
        Step move; // while shown, a picture drawn after it
        Step hide, undo;
    };
    const Way ways[] = {
        {"the page's parent is unmapped", nullptr, [](Display* d, const Windows& w) { XUnmapWindow(d, w.top); },
         [](Display* d, const Windows& w) { XMapWindow(d, w.top); }},
        {"the page moved under another window, which is unmapped",
         [](Display* d, const Windows& w) { XReparentWindow(d, w.page, w.other, 0, 0); },
         [](Display* d, const Windows& w) { XUnmapWindow(d, w.other); },
         [](Display* d, const Windows& w) { XMapWindow(d, w.other); }},
        {"the tile moved under another window, whose parent is unmapped",
         [](Display* d, const Windows& w) {
             Window box = XCreateSimpleWindow(d, w.other, 0, 0, 320, 240, 0, 0, 0);
             XMapWindow(d, box);
             XReparentWindow(d, w.tile, box, 0, 0);
         },
         [](Display* d, const Windows& w) { XUnmapWindow(d, w.other); },
         [](Display* d, const Windows& w) { XMapWindow(d, w.other); }},
        {"the tile moved into an unmapped window", nullptr,
         [](Display* d, const Windows& w) {
             XUnmapWindow(d, w.other);
             XReparentWindow(d, w.tile, w.other, 0, 0);
         },
         [](Display* d, const Windows& w) { XReparentWindow(d, w.tile, w.page, 0, 0); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        Windows w;
        w.top = window(320, 240);
        w.other = window(320, 240);
        w.page = XCreateSimpleWindow(d, w.top, 0, 0, 320, 240, 0, 0, WhitePixel(d, DefaultScreen(d)));
        w.tile = XCreateSimpleWindow(d, w.page, 0, 0, 320, 240, 0, 0, WhitePixel(d, DefaultScreen(d)));
        XMapWindow(d, w.tile);
        XMapWindow(d, w.page);
        XSync(d, False);
        std::atomic<int> draws{0};
        {
            CAppleRender render(reinterpret_cast<void*>(w.tile), false, nullptr, nullptr);
            ASSERT_TRUE(render.GetImplView()->IsWindowed());
            render.RegisterSdkwrapperDrawCallback(&count_draw, &draws);
            std::atomic<int> exposes{0};
            render.SetRedrawHook(&count_call, &exposes);
            bool rendered = false;
            ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
            int expected = 1;
            if (way.move) {
                const int before = exposes.load();
                way.move(d, w);
                XSync(d, False);
                // The video's expose comes after the events of the move:
                // once it is in, the picture drawn takes them all in, and
                // only what the view watches from then on can tell it of
                // the hiding.
                ASSERT_TRUE(eventually([&] { return exposes.load() > before; }, 15000));
                ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
                ++expected;
            }
            ASSERT_EQ(draws.load(), expected);
            way.hide(d, w);
            XSync(d, False);
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
            EXPECT_EQ(draws.load(), expected) << "drawn while hidden";
            way.undo(d, w);
            XSync(d, False);
            ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
            EXPECT_EQ(draws.load(), expected + 1) << "not drawn once shown again";
            render.SetRedrawHook(nullptr, nullptr);
        }
        XDestroyWindow(d, w.top);
        XDestroyWindow(d, w.other);
        XSync(d, False);
    }
}

// A live instance whose stream has stopped sending: after each loss the
// server shows the red picture again over the whole (new) window, drawn by
// the instance from the picture it shows.
TEST_F(ExposeRedraw, LiveInstanceShowsItsPictureAgain)
{
    int w = 320, h = 240;
    Window parent = window(w, h);
    if (!redirected_)
        GTEST_SKIP() << "no Composite extension: other windows of the shared server may cover ours";
    ZTPlayInitPlayLib(4, 0, nullptr);
    MediaSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.frames = 5;
    spec.gop = 5;
    spec.source = "color=c=red";
    std::vector<AccessUnit> aus = access_units(spec);
    ASSERT_EQ(aus.size(), 5u);

    ZTPLAY_HANDLE live = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_STREAM);
    ASSERT_NE(live, nullptr);
    ZTPlayWndExParam options{};
    ASSERT_EQ(ZTPlaySetPlayWndEx(live, reinterpret_cast<void*>(parent), &options), 0);
    auto* play = static_cast<CNetStreamPlay*>(static_cast<CPlayInstance*>(live));
    auto* render = dynamic_cast<CAppleRender*>(play->RenderWrapperForTest()->GetRender());
    ASSERT_NE(render, nullptr);
    ASSERT_TRUE(render->GetImplView()->IsWindowed());
    const Window video = render->GetImplView()->NativeWindow();
    ASSERT_EQ(ZTPlayStartPlay(live), 0);
    const uint64_t t0 = 1700000000000000ull;
    for (size_t i = 0; i < aus.size(); ++i) {
        std::vector<uint8_t> f = make_frame(aus[i], spec, int32_t(i + 1), t0 + i * 40000u);
        ASSERT_EQ(ZTPlayInputNetFrame(live, as_frame(f), int(f.size())), 0) << "frame " << i + 1;
    }
    ASSERT_TRUE(eventually([&] { return shows_red(parent, w, h); }, 20000)) << "the stream never showed";

    for (const Loss& loss : kLosses) {
        SCOPED_TRACE(loss.what);
        lose_picture(loss, parent, video, w, h);
        int cw = 0, ch = 0;
        EXPECT_TRUE(eventually([&] {
            return x_.geometry(video, cw, ch) && cw == w && ch == h && shows_red(parent, w, h);
        }, 15000)) << "the picture did not come back; video " << cw << "x" << ch << " in " << w << "x" << h;
    }
    ZTPlayStopPlay(live);
    ZTPlayDestroyPlayInstance(live);
    XDestroyWindow(x_.get(), parent);
    XSync(x_.get(), False);
}
