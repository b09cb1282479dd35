// The desktop renderer's OpenGL view in real X windows (Xvfb, Mesa
// llvmpipe) and offscreen: pictures decoded from ffmpeg-made red streams,
// proportion bars, overlays from the draw callback, a parent that is
// resized or destroyed under the view, and pixel-identical offscreen output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <set>
#include <thread>


#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "zt_test_env.h"
#include "Video/apple/AppleRender.h"
#include "Video/zt_png.h"
#include "view_fixture.h"

#include <X11/Xlibint.h> // the connection's resource mask

using namespace zt_view_test;

namespace {

class X11View : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x_.get())
            GTEST_SKIP() << "no X display (run under xvfb-run)";
    }

    Window window(int w, int h) { return kept_window(x_, w, h, redirected_); }

    // Pixels the server shows can only be asserted when nothing else may cover them.
    bool screen_checks() const { return redirected_; }

    XConnection x_;
    bool redirected_ = false;
};

Frame last_frame(CAppleRender& render)
{
    Frame f;
    if (!render.GetImplView()->ReadLastFrame(f.rgba, f.width, f.height))
        f.width = f.height = 0;
    return f;
}

void expect_all_red(const Frame& f, const char* what)
{
    ASSERT_GT(f.width, 0) << what;
    const int xs[] = {0, f.width / 2, f.width - 1};
    const int ys[] = {0, f.height / 2, f.height - 1};
    for (int y : ys)
        for (int x : xs)
            EXPECT_TRUE(is_red(f.at(x, y))) << what << " at " << x << "," << y;
}

// Letterbox or pillarbox of a picture in picture proportion, as the render
// base defines it: drawn extent in 64-bit integers, surplus halved.
struct Bars {
    bool letterbox;
    int first; // first row (letterbox) or column (pillarbox) of the picture:
               // half the surplus, added to the first edge
    int last;  // last one: the same half taken off the second edge
};

Bars picture_proportion(int view_w, int view_h, int pic_w, int pic_h)
{
    if (int64_t(pic_w) * view_h > int64_t(pic_h) * view_w) {
        int drawn = int(int64_t(pic_h) * view_w / pic_w);
        int half = (view_h - drawn) / 2;
        return {true, half, view_h - half - 1};
    }
    int drawn = int(int64_t(pic_w) * view_h / pic_h);
    int half = (view_w - drawn) / 2;
    return {false, half, view_w - half - 1};
}

template <class Pixel> void expect_bars(Pixel px, int view_w, int view_h, const Bars& b, const std::string& what)
{
    int mid_other = b.letterbox ? view_w / 2 : view_h / 2;
    auto at = [&](int along) { return b.letterbox ? px(mid_other, along) : px(along, mid_other); };
    int extent = b.letterbox ? view_h : view_w;
    EXPECT_TRUE(is_black(at(0))) << what;
    EXPECT_TRUE(is_black(at(b.first - 1))) << what << " bar ends at " << b.first - 1;
    EXPECT_TRUE(is_red(at(b.first))) << what << " picture starts at " << b.first;
    EXPECT_TRUE(is_red(at(b.last))) << what << " picture ends at " << b.last;
    EXPECT_TRUE(is_black(at(b.last + 1))) << what << " bar starts at " << b.last + 1;
    EXPECT_TRUE(is_black(at(extent - 1))) << what;
}

// The overlays of the draw-callback tests, in view fractions.
struct Overlay {
    CAppleRender* render = nullptr;
    int picture = 0; // overlay picture handle, 0: none
    float alpha = 1.0f;
    int calls = 0;
    int failures = 0;
};

void draw_overlay(void*, void* user)
{
    auto* o = static_cast<Overlay*>(user);
    ++o->calls;
    zt_color green{0.0f, 1.0f, 0.0f};
    zt_color blue{0.0f, 0.0f, 1.0f};
    zt_rect solid{0.25f, 0.5f, 0.5f, 1.0f};
    zt_rect outline{0.6f, 0.1f, 0.9f, 0.4f};
    zt_rect picture{0.0f, 0.0f, 0.1f, 0.2f};
    o->failures += o->render->SetColor(&green) != 0;
    o->failures += o->render->DrawSolidRect(&solid, 1, o->alpha) != 0;
    o->failures += o->render->SetColor(&blue) != 0;
    o->failures += o->render->DrawRect(&outline, 1) != 0;
    if (o->picture)
        o->failures += o->render->DrawPicture(o->picture, &picture, o->alpha) != 0;
}


int upload(CAppleRender& render, const std::vector<uint8_t>& png)
{
    zt_png::load_dll(nullptr);
    return render.UploadPictureFromMemory(reinterpret_cast<const char*>(png.data()), int(png.size()));
}

} // namespace

// Red H.264 and Motion JPEG pictures land in a child window of a plain X
// window, rendered from changing threads as the task pool does.
TEST_F(X11View, RedFramesInChildOfPlainWindow)
{
    for (Codec codec : {Codec::H264, Codec::MJPEG}) {
        SCOPED_TRACE(codec_name(codec));
        std::vector<Picture> pictures = red_pictures(320, 240, 4, codec);
        ASSERT_EQ(pictures.size(), 4u);
        Window parent = window(320, 240);
        CAppleRender render(reinterpret_cast<void*>(parent), false, nullptr, nullptr);
        MacRenderImplView* view = render.GetImplView();
        ASSERT_TRUE(view->IsWindowed());
        Window child = view->NativeWindow();
        ASSERT_NE(child, 0u);
        EXPECT_EQ(x_.parent_of(child), parent);
        int cw = 0, ch = 0;
        ASSERT_TRUE(x_.geometry(child, cw, ch));
        EXPECT_EQ(cw, 320);
        EXPECT_EQ(ch, 240);
        view->EnableReadBack(true);

        // Each pass leaves the context free for the next thread.
        for (size_t i = 0; i < pictures.size(); ++i) {
            int rc = -9;
            bool rendered = false;
            auto pass = [&] { rc = render.Update(pictures[i].pic(), rendered, nullptr); };
            if (i % 2)
                pass();
            else
                std::thread(pass).join();
            EXPECT_EQ(rc, 0) << "picture " << i;
            EXPECT_TRUE(rendered);
        }
        Frame f = last_frame(render);
        EXPECT_EQ(f.width, 320);
        EXPECT_EQ(f.height, 240);
        expect_all_red(f, "read back");
        if (screen_checks()) {
            EXPECT_TRUE(eventually([&] {
                return is_red(x_.pixel(parent, 1, 1)) && is_red(x_.pixel(parent, 160, 120)) &&
                       is_red(x_.pixel(parent, 318, 238));
            })) << "the server shows the picture in the parent";
        }
        XDestroyWindow(x_.get(), parent);
        XSync(x_.get(), False);
    }
}

// Views of several play instances render at the same time on their own
// threads through the player's X connections. The views are spread over
// more than one connection: one EGL display for all (Mesa locks it for each
// make-current and swap) would let a wall of windows draw only one at a time.
TEST_F(X11View, ViewsRenderConcurrently)
{
    std::vector<Picture> pictures = red_pictures(160, 120, 3);
    ASSERT_EQ(pictures.size(), 3u);
    const int kViews = 4;
    std::vector<Window> parents;
    std::vector<std::unique_ptr<CAppleRender>> renders;
    for (int i = 0; i < kViews; ++i) {
        parents.push_back(window(160 + 8 * i, 120));
        renders.push_back(std::make_unique<CAppleRender>(reinterpret_cast<void*>(parents.back()), false, nullptr,
                                                         nullptr));
        ASSERT_TRUE(renders.back()->GetImplView()->IsWindowed());
        renders.back()->GetImplView()->EnableReadBack(true);
    }
    // A window id carries its X client's resource base in the bits above
    // the resource mask.
    std::set<unsigned long> clients;
    const unsigned long mask = x_.get()->resource_mask;
    for (auto& r : renders)
        clients.insert(r->GetImplView()->NativeWindow() & ~mask);
    if (std::thread::hardware_concurrency() >= 2) {
        EXPECT_GE(clients.size(), 2u) << "the views' windows come from one X connection";
    }
    std::vector<int> failures(kViews, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kViews; ++i) {
        threads.emplace_back([&, i] {
            for (int k = 0; k < 10; ++k) {
                bool rendered = false;
                failures[i] += renders[i]->Update(pictures[size_t(k) % pictures.size()].pic(), rendered, nullptr) != 0;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kViews; ++i) {
        EXPECT_EQ(failures[i], 0) << "view " << i;
        Frame f = last_frame(*renders[i]);
        EXPECT_EQ(f.width, 160 + 8 * i);
        expect_all_red(f, "concurrent view");
    }
    renders.clear();
    for (Window w : parents)
        XDestroyWindow(x_.get(), w);
}

// Picture proportion: black bars of the computed size, in a window and
// offscreen, letterbox and pillarbox.
TEST_F(X11View, PictureProportionShowsBarsOfComputedSize)
{
    struct Case {
        int view_w, view_h, pic_w, pic_h;
    } cases[] = {
        {400, 400, 320, 180}, // 16:9 in a square: rows 87..312
        {400, 200, 320, 240}, // 4:3 in 2:1: columns 67..332
        {321, 241, 320, 180}, // odd sizes: surplus halved with truncation
    };
    for (const Case& c : cases) {
        std::vector<Picture> pictures = red_pictures(c.pic_w, c.pic_h, 1);
        ASSERT_EQ(pictures.size(), 1u);
        Bars bars = picture_proportion(c.view_w, c.view_h, c.pic_w, c.pic_h);
        for (bool windowed : {true, false}) {
            std::string what = std::to_string(c.pic_w) + "x" + std::to_string(c.pic_h) + " in " +
                               std::to_string(c.view_w) + "x" + std::to_string(c.view_h) +
                               (windowed ? " window" : " offscreen");
            Window parent = windowed ? window(c.view_w, c.view_h) : 0;
            CAppleRender render(reinterpret_cast<void*>(parent), false, nullptr, nullptr);
            MacRenderImplView* view = render.GetImplView();
            ASSERT_EQ(view->IsWindowed(), windowed) << what;
            if (!windowed) {
                view->SetFrameSize(c.view_w, c.view_h);
                view->reshape();
            }
            view->EnableReadBack(true);
            render.RenderActualProportion(1);
            bool rendered = false;
            ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0) << what;
            Frame f = last_frame(render);
            ASSERT_EQ(f.width, c.view_w) << what;
            ASSERT_EQ(f.height, c.view_h) << what;
            expect_bars([&](int x, int y) { return f.at(x, y); }, c.view_w, c.view_h, bars, what + " read back");
            if (windowed && screen_checks()) {
                Window child = view->NativeWindow();
                eventually([&] { return is_red(x_.pixel(child, c.view_w / 2, c.view_h / 2)); });
                expect_bars([&](int x, int y) { return x_.pixel(parent, x, y); }, c.view_w, c.view_h, bars,
                            what + " on the server");
            }
            if (parent)
                XDestroyWindow(x_.get(), parent);
        }
    }
}

// Rectangles and a picture drawn from the per-frame draw callback land at
// the pixels their view fractions name, opaque and blended.
TEST_F(X11View, DrawCallbackOverlaysAppearAtExpectedPixels)
{
    std::vector<Picture> pictures = red_pictures(320, 240, 2);
    ASSERT_EQ(pictures.size(), 2u);
    std::vector<uint8_t> png = yellow_png();
    ASSERT_FALSE(png.empty());
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "window" : "offscreen");
        Window parent = windowed ? window(200, 100) : 0;
        CAppleRender render(reinterpret_cast<void*>(parent), false, nullptr, nullptr);
        MacRenderImplView* view = render.GetImplView();
        ASSERT_EQ(view->IsWindowed(), windowed);
        if (!windowed) {
            view->SetFrameSize(200, 100);
            view->reshape();
        }
        view->EnableReadBack(true);
        Overlay o;
        o.render = &render;
        o.picture = upload(render, png);
        ASSERT_EQ(o.picture, 1);
        ASSERT_EQ(render.RegisterSdkwrapperDrawCallback(draw_overlay, &o), 0);

        bool rendered = false;
        ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.failures, 0);
        Frame f = last_frame(render);
        ASSERT_EQ(f.width, 200);
        ASSERT_EQ(f.height, 100);
        // Solid rectangle 0.25..0.5 x 0.5..1.0 of 200 x 100: columns 50..99, rows 50..99.
        EXPECT_TRUE(is_green(f.at(50, 50)));
        EXPECT_TRUE(is_green(f.at(99, 99)));
        EXPECT_TRUE(is_green(f.at(75, 75)));
        EXPECT_TRUE(is_red(f.at(49, 75)));
        EXPECT_TRUE(is_red(f.at(100, 75)));
        EXPECT_TRUE(is_red(f.at(75, 49)));
        // Outline 0.6..0.9 x 0.1..0.4: its left edge near column 120, inside stays red.
        bool edge = false;
        for (int x = 119; x <= 121; ++x) {
            Rgb p = f.at(x, 25);
            edge = edge || (p.b > 200 && p.r < 40);
        }
        EXPECT_TRUE(edge) << "outline's left edge";
        EXPECT_TRUE(is_red(f.at(150, 25)));
        // Picture 0..0.1 x 0..0.2: columns 0..19, rows 0..19, yellow.
        Rgb y = f.at(10, 10);
        EXPECT_TRUE(y.r > 230 && y.g > 230 && y.b < 30) << y.r << "," << y.g << "," << y.b;
        EXPECT_TRUE(is_red(f.at(25, 10)));

        // Half transparent: both blend with the red picture.
        o.alpha = 0.5f;
        ASSERT_EQ(render.Update(pictures[1].pic(), rendered, nullptr), 0);
        EXPECT_EQ(o.failures, 0);
        f = last_frame(render);
        Rgb s = f.at(75, 75);
        EXPECT_NEAR(s.r, 120, 20);
        EXPECT_NEAR(s.g, 128, 10);
        Rgb p = f.at(10, 10);
        EXPECT_GT(p.r, 230);
        EXPECT_NEAR(p.g, 128, 10);

        // A picture replaced in the same slot shows the new one, not the old texture.
        ASSERT_EQ(render.DeletePicture(1), 0);
        std::vector<uint8_t> blue;
        {
            std::string path = cache_dir() + "/view_blue_8x8.png";
            cached_file(path, [](const std::string& tmp) {
                return run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=blue:s=8x8 "
                                   "-frames:v 1 -pix_fmt rgba -update 1 -f image2 -c:v png " +
                                   shell_quote(tmp));
            });
            blue = read_file(path);
        }
        ASSERT_EQ(upload(render, blue), 1);
        ASSERT_EQ(render.Update(pictures[1].pic(), rendered, nullptr), 0);
        f = last_frame(render);
        p = f.at(10, 10);
        EXPECT_LT(p.g, 20) << "the old yellow texture was drawn";
        EXPECT_GT(p.b, 100);

        if (parent)
            XDestroyWindow(x_.get(), parent);
    }
}

// The view follows the parent's size at the next picture, bars included.
TEST_F(X11View, ParentResizeResizesVideoAtNextPicture)
{
    std::vector<Picture> pictures = red_pictures(320, 180, 2);
    ASSERT_EQ(pictures.size(), 2u);
    Window parent = window(320, 240);
    CAppleRender render(reinterpret_cast<void*>(parent), false, nullptr, nullptr);
    MacRenderImplView* view = render.GetImplView();
    ASSERT_TRUE(view->IsWindowed());
    view->EnableReadBack(true);
    render.RenderActualProportion(1);
    bool rendered = false;
    ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
    Frame f = last_frame(render);
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 240);
    expect_bars([&](int x, int y) { return f.at(x, y); }, 320, 240, picture_proportion(320, 240, 320, 180),
                "before");

    XResizeWindow(x_.get(), parent, 200, 150);
    XSync(x_.get(), False);
    ASSERT_EQ(render.Update(pictures[1].pic(), rendered, nullptr), 0);
    f = last_frame(render);
    ASSERT_EQ(f.width, 200);
    ASSERT_EQ(f.height, 150);
    Bars bars = picture_proportion(200, 150, 320, 180);
    EXPECT_EQ(bars.first, 19);
    expect_bars([&](int x, int y) { return f.at(x, y); }, 200, 150, bars, "after, read back");
    int cw = 0, ch = 0;
    ASSERT_TRUE(x_.geometry(view->NativeWindow(), cw, ch));
    EXPECT_EQ(cw, 200);
    EXPECT_EQ(ch, 150);
    if (screen_checks()) {
        EXPECT_TRUE(eventually([&] {
            return is_red(x_.pixel(parent, 100, bars.first)) && is_black(x_.pixel(parent, 100, bars.first - 1)) &&
                   is_red(x_.pixel(parent, 100, bars.last)) && is_black(x_.pixel(parent, 100, bars.last + 1));
        })) << "the server shows the new bars";
    }
    XDestroyWindow(x_.get(), parent);
}

// The client may destroy its window before the renderer: nothing crashes,
// pictures keep being accepted (offscreen), and the renderer goes quietly.
TEST_F(X11View, ParentDestroyedFirstDoesNotCrash)
{
    std::vector<Picture> pictures = red_pictures(160, 120, 3);
    ASSERT_EQ(pictures.size(), 3u);
    for (bool render_after : {true, false}) {
        SCOPED_TRACE(render_after ? "render after" : "destroy only");
        Window parent = window(160, 120);
        auto render = std::make_unique<CAppleRender>(reinterpret_cast<void*>(parent), false, nullptr, nullptr);
        MacRenderImplView* view = render->GetImplView();
        ASSERT_TRUE(view->IsWindowed());
        view->EnableReadBack(true);
        bool rendered = false;
        ASSERT_EQ(render->Update(pictures[0].pic(), rendered, nullptr), 0);
        XDestroyWindow(x_.get(), parent);
        XSync(x_.get(), False);
        if (render_after) {
            for (size_t i = 1; i < pictures.size(); ++i)
                EXPECT_EQ(render->Update(pictures[i].pic(), rendered, nullptr), 0);
            EXPECT_FALSE(view->IsWindowed());
            EXPECT_EQ(view->NativeWindow(), 0u);
            Frame f = last_frame(*render);
            EXPECT_EQ(f.width, 160);
            expect_all_red(f, "carried on offscreen");
        }
        render.reset();
    }
    // The test's own connection saw no error from any of this.
    XSync(x_.get(), False);
}

// The frame the headless test compares: a red picture, zoomed, with
// half-transparent overlays, in a 160 x 120 view.
Frame draw_reference(void* parent, bool set_size, bool& windowed)
{
    std::vector<Picture> pictures = red_pictures(320, 240, 1);
    std::vector<uint8_t> png = yellow_png();
    if (pictures.empty() || png.empty())
        return {};
    CAppleRender render(parent, false, nullptr, nullptr);
    MacRenderImplView* view = render.GetImplView();
    if (set_size) {
        view->SetFrameSize(160, 120);
        view->reshape();
    }
    view->EnableReadBack(true);
    render.AdjustViewArea(80, 240, 60, 180); // a digital zoom to the middle
    Overlay o;
    o.render = &render;
    o.picture = upload(render, png);
    o.alpha = 0.5f;
    render.RegisterSdkwrapperDrawCallback(draw_overlay, &o);
    bool rendered = false;
    EXPECT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
    EXPECT_EQ(o.failures, 0);
    windowed = view->IsWindowed();
    return last_frame(render);
}

// Offscreen drawing gives the very pixels of a window: without a parent,
// with an id that is no window, and in a process without any X display
// (this test run again by itself with ZT_VIEW_DUMP set and DISPLAY unset).
TEST(ViewHeadless, OffscreenGivesTheSamePixelsAsAWindow)
{
    if (const char* dump = std::getenv("ZT_VIEW_DUMP")) {
        ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
        bool windowed = true;
        Frame f = draw_reference(zt_test::no_such_window(), true, windowed);
        ASSERT_FALSE(windowed);
        ASSERT_EQ(f.width, 160);
        FILE* out = std::fopen(dump, "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(f.rgba.data(), 1, f.rgba.size(), out);
        std::fclose(out);
        return;
    }
    XConnection x;
    if (!x.get())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    Window parent = x.make_window(160, 120);
    bool windowed = false;
    Frame reference = draw_reference(reinterpret_cast<void*>(parent), false, windowed);
    ASSERT_TRUE(windowed);
    ASSERT_EQ(reference.width, 160);
    ASSERT_EQ(reference.height, 120);
    Window gone = x.make_window(16, 16);
    XDestroyWindow(x.get(), gone);
    XSync(x.get(), False);

    struct Case {
        const char* what;
        void* parent;
    } cases[] = {{"no parent", nullptr}, {"destroyed window id", reinterpret_cast<void*>(gone)}};
    for (const Case& c : cases) {
        Frame f = draw_reference(c.parent, true, windowed);
        EXPECT_FALSE(windowed) << c.what;
        ASSERT_EQ(f.width, 160) << c.what;
        ASSERT_EQ(f.height, 120) << c.what;
        EXPECT_TRUE(f.rgba == reference.rgba) << c.what << ": offscreen pixels differ from the window's";
    }

    // The same in a process that has no X display at all.
    std::string dump = cache_dir() + "/view_headless_" + std::to_string(::getpid()) + ".rgba";
    char exe[4096] = {0};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string self = "env -u DISPLAY ZT_VIEW_DUMP=" + shell_quote(dump) + " " + shell_quote(exe) +
                       " --gtest_filter=ViewHeadless.OffscreenGivesTheSamePixelsAsAWindow > /dev/null";
    ASSERT_TRUE(run_command(self)) << self;
    std::vector<uint8_t> headless = read_file(dump);
    ::unlink(dump.c_str());
    EXPECT_TRUE(headless == reference.rgba) << "headless pixels differ from the window's";
    XDestroyWindow(x.get(), parent);
}

// Digital zoom: each quarter of a four-coloured picture, chosen as the view
// area, fills the whole view; without zoom the quarters sit where they are.
TEST(ViewZoom, ViewAreaFillsTheView)
{
    MediaSpec s;
    s.width = 320;
    s.height = 240;
    s.frames = 1;
    s.gop = 1;
    s.source = "color=c=red";
    s.filter = "drawbox=x=160:y=0:w=160:h=120:color=blue:t=fill,drawbox=x=0:y=120:w=160:h=120:color=lime:t=fill,"
               "drawbox=x=160:y=120:w=160:h=120:color=white:t=fill";
    std::vector<Picture> pictures = decode_pictures(s);
    ASSERT_EQ(pictures.size(), 1u);
    auto is_blue = [](Rgb p) { return p.r < 40 && p.g < 40 && p.b > 200; };
    auto is_white = [](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; };

    CAppleRender render(nullptr, false, nullptr, nullptr);
    MacRenderImplView* view = render.GetImplView();
    view->SetFrameSize(160, 120);
    view->reshape();
    view->EnableReadBack(true);
    bool rendered = false;
    ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
    Frame f = last_frame(render);
    ASSERT_EQ(f.width, 160);
    EXPECT_TRUE(is_red(f.at(40, 30)));
    EXPECT_TRUE(is_blue(f.at(120, 30)));
    EXPECT_TRUE(is_green(f.at(40, 90)));
    EXPECT_TRUE(is_white(f.at(120, 90)));

    struct Case {
        int left, right, top, bottom;
        const char* colour;
        std::function<bool(Rgb)> is;
    } cases[] = {
        {0, 160, 0, 120, "red", is_red},
        {160, 320, 0, 120, "blue", is_blue},
        {0, 160, 120, 240, "green", is_green},
        {160, 320, 120, 240, "white", is_white},
    };
    for (const Case& c : cases) {
        render.AdjustViewArea(c.left, c.right, c.top, c.bottom);
        ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
        f = last_frame(render);
        for (int y : {8, 60, 111})
            for (int x : {8, 80, 151})
                EXPECT_TRUE(c.is(f.at(x, y))) << c.colour << " quarter at " << x << "," << y;
    }
}

// Nothing is drawn before the view took its size for the first time.
TEST(ViewOffscreen, PictureBeforeFirstReshapeIsDropped)
{
    std::vector<Picture> pictures = red_pictures(64, 48, 1);
    ASSERT_EQ(pictures.size(), 1u);
    CAppleRender render(nullptr, false, nullptr, nullptr);
    MacRenderImplView* view = render.GetImplView();
    ASSERT_FALSE(view->IsWindowed());
    view->SetFrameSize(64, 48);
    view->EnableReadBack(true);
    bool rendered = false;
    EXPECT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
    EXPECT_EQ(last_frame(render).width, 0);
    view->reshape();
    EXPECT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
    Frame f = last_frame(render);
    EXPECT_EQ(f.width, 64);
    expect_all_red(f, "after reshape");
}

// Drawing on a thread that has a GL context of its own current (the
// client's main thread with a toolkit context) leaves that context current.
TEST(ViewOffscreen, CallersContextStaysCurrent)
{
    auto get = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    ASSERT_NE(get, nullptr);
    EGLDisplay dpy = get(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    ASSERT_TRUE(dpy != EGL_NO_DISPLAY && eglInitialize(dpy, nullptr, nullptr));
    eglBindAPI(EGL_OPENGL_API);
    const EGLint want[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig cfg;
    EGLint n = 0;
    ASSERT_TRUE(eglChooseConfig(dpy, want, &cfg, 1, &n) && n == 1);
    EGLContext own = eglCreateContext(dpy, cfg, EGL_NO_CONTEXT, nullptr);
    ASSERT_NE(own, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, own));

    std::vector<Picture> pictures = red_pictures(64, 48, 1);
    ASSERT_EQ(pictures.size(), 1u);
    {
        CAppleRender render(nullptr, false, nullptr, nullptr);
        MacRenderImplView* view = render.GetImplView();
        view->SetFrameSize(64, 48);
        view->reshape();
        EXPECT_EQ(eglGetCurrentContext(), own);
        view->EnableReadBack(true);
        bool rendered = false;
        EXPECT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
        EXPECT_EQ(eglGetCurrentContext(), own);
        expect_all_red(last_frame(render), "drawn meanwhile");
    }
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, own);
}
