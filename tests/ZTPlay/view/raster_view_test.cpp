// The raster view (libyuv, MIT-SHM) against the GL view in real X windows:
// colour bars and overlays land on the server with the GL view's pixels,
// at the picture's size and scaled; the view follows resizes to odd sizes
// and a 1x1 window; a picture drawn again puts nothing; a window destroyed
// while pictures are being drawn leaves the view offscreen, drawing on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>

#include "zt_test_env.h"
#include "Video/apple/AppleRender.h"
#include "Video/zt_png.h"
#include "Video/zt_raster_draw.h"
#include "view_fixture.h"

using namespace zt_view_test;
using Draw = MacRenderImplView::Draw;

namespace {

class RasterView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x_.get())
            GTEST_SKIP() << "no X display (run under xvfb-run)";
    }

    Window window(int w, int h) { return kept_window(x_, w, h, redirected_); }

    // What the server shows in a window, as RGB rows.
    Frame screen(Window win, int w, int h)
    {
        Frame f;
        XImage* img = XGetImage(x_.get(), win, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!img)
            return f;
        f.width = w;
        f.height = h;
        f.rgba.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned long v = XGetPixel(img, x, y);
                uint8_t* p = &f.rgba[(size_t(y) * w + x) * 4];
                p[0] = uint8_t(v >> 16);
                p[1] = uint8_t(v >> 8);
                p[2] = uint8_t(v);
                p[3] = 255;
            }
        XDestroyImage(img);
        return f;
    }

    XConnection x_;
    bool redirected_ = false;
};

struct Overlays {
    CAppleRender* render = nullptr;
    int picture = 0;
    bool on = true;

    static void draw(void*, void* user)
    {
        auto* o = static_cast<Overlays*>(user);
        if (!o->on)
            return;
        const zt_color green{0.0f, 1.0f, 0.0f}, blue{0.0f, 0.0f, 1.0f}, white{1.0f, 1.0f, 1.0f};
        const zt_rect solid{0.25f, 0.5f, 0.5f, 1.0f}, half{0.55f, 0.55f, 0.95f, 0.95f};
        const zt_rect outline{0.6f, 0.1f, 0.9f, 0.4f}, line{0.05f, 0.9f, 0.45f, 0.3f};
        const zt_rect picture{0.0f, 0.0f, 0.1f, 0.2f};
        CAppleRender& r = *o->render;
        r.SetColor(&green);
        r.DrawSolidRect(&solid, 1, 1.0f);
        r.SetColor(&white);
        r.DrawSolidRect(&half, 1, 0.5f);
        r.SetColor(&blue);
        r.DrawRect(&outline, 1);
        r.DrawLine(&line, 1);
        if (o->picture)
            r.DrawPicture(o->picture, &picture, 1.0f);
    }
};

// Share of pixels further apart than `tolerance` in a channel, and the
// largest mean channel difference.
struct Difference {
    double far_share = 0;
    double mean = 0;
};

Difference compare(const Frame& a, const Frame& b, int tolerance)
{
    Difference d;
    if (a.width != b.width || a.height != b.height || a.width == 0)
        return {1.0, 255.0};
    size_t far = 0;
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = a.at(x, y), q = b.at(x, y);
            const int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
            far += std::max(dr, std::max(dg, db)) > tolerance;
            sum += dr + dg + db;
        }
    const double n = double(a.width) * a.height;
    d.far_share = double(far) / n;
    d.mean = sum / (3 * n);
    return d;
}

int upload(CAppleRender& render, const std::vector<uint8_t>& png)
{
    zt_png::load_dll(nullptr);
    return render.UploadPictureFromMemory(reinterpret_cast<const char*>(png.data()), int(png.size()));
}

// A picture of noise (each plane from the same running generator), its
// planes `pitch_y` and `pitch_uv` bytes a row.
struct NoisePicture {
    std::vector<uint8_t> y, u, v;
    __ZT_DEC_FRAME_S__ pic{};
};

NoisePicture noise_picture(int w, int h, int pitch_y, int pitch_uv, uint32_t& seed)
{
    NoisePicture n;
    n.y.resize(size_t(pitch_y) * size_t(h));
    n.u.resize(size_t(pitch_uv) * size_t((h + 1) / 2));
    n.v.resize(n.u.size());
    for (auto* plane : {&n.y, &n.u, &n.v})
        for (uint8_t& b : *plane) {
            seed = seed * 1664525u + 1013904223u;
            b = uint8_t(seed >> 24);
        }
    n.pic.Width = uint32_t(w);
    n.pic.Height = uint32_t(h);
    n.pic.pY = n.y.data();
    n.pic.pU = n.u.data();
    n.pic.pV = n.v.data();
    n.pic.PitchY = uint32_t(pitch_y);
    n.pic.PitchUV = uint32_t(pitch_uv);
    return n;
}

} // namespace

// SMPTE bars drawn by both views, with every overlay kind on top, at the
// picture's own size, scaled down, scaled up and into an odd size: what the
// server shows differs only along edges (filtering), never in a bar.
TEST_F(RasterView, ColourBarsAndOverlaysShowAsTheGlViewDrawsThem)
{
    MediaSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.frames = 1;
    spec.gop = 1;
    spec.source = "smptebars";
    std::vector<Picture> pictures = decode_pictures(spec);
    ASSERT_EQ(pictures.size(), 1u);
    std::vector<uint8_t> png = yellow_png();
    ASSERT_FALSE(png.empty());
    XDestroyWindow(x_.get(), window(8, 8));
    if (!redirected_)
        GTEST_SKIP() << "no composite extension: other windows may cover the test's";

    struct Size {
        int w, h;
        bool overlays;
    } sizes[] = {{320, 240, false}, {320, 240, true}, {160, 120, true},
                 {640, 480, true},  {241, 163, true}, {150, 110, true}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + (s.overlays ? " with overlays" : ""));
        Frame shown[2];
        for (int k = 0; k < 2; ++k) {
            const Draw draw = k == 0 ? Draw::Gl : Draw::Raster;
            Window parent = window(s.w, s.h);
            CAppleRender render(reinterpret_cast<void*>(parent), false, nullptr, nullptr, draw);
            ASSERT_EQ(render.GetImplView()->DrawsRaster(), draw == Draw::Raster);
            ASSERT_TRUE(render.GetImplView()->IsWindowed());
            Overlays o;
            o.render = &render;
            o.on = s.overlays;
            o.picture = upload(render, png);
            ASSERT_GT(o.picture, 0);
            render.RegisterSdkwrapperDrawCallback(&Overlays::draw, &o);
            bool rendered = false;
            ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
            ASSERT_TRUE(rendered);
            // The first bar is grey: neither the parent's white nor the
            // child window's black.
            ASSERT_TRUE(eventually([&] {
                const Rgb p = x_.pixel(parent, s.w / 14, s.h / 4);
                return p.r > 100 && p.r < 230;
            }));
            XSync(x_.get(), False);
            shown[k] = screen(parent, s.w, s.h);
            XDestroyWindow(x_.get(), parent);
            XSync(x_.get(), False);
        }
        const Difference d = compare(shown[0], shown[1], 24);
        EXPECT_LT(d.far_share, 0.03) << "mean difference " << d.mean;
        EXPECT_LT(d.mean, 3.0);
        // The seven top bars are seven colours on both.
        std::set<int> colours;
        for (int i = 0; i < 7; ++i) {
            const Rgb p = shown[1].at(s.w * (2 * i + 1) / 14, s.h / 4);
            colours.insert((p.r / 64) << 4 | (p.g / 64) << 2 | p.b / 64);
        }
        EXPECT_EQ(colours.size(), 7u);
    }
}

// A raster view follows its window's size (odd sizes and a single pixel
// too) and puts each picture once: the same picture again with the same
// overlays puts nothing; an overlay change, a lost window content and a new
// picture each put one frame.
TEST_F(RasterView, FollowsResizesAndPutsOnlyWhatChanged)
{
    std::vector<Picture> pictures = red_pictures(320, 240, 2);
    ASSERT_EQ(pictures.size(), 2u);
    Window parent = window(320, 240);
    CAppleRender render(reinterpret_cast<void*>(parent), false, nullptr, nullptr, Draw::Raster);
    MacRenderImplView* view = render.GetImplView();
    ASSERT_TRUE(view->IsWindowed());
    view->EnableReadBack(true);
    Overlays o;
    o.render = &render;
    o.on = false;
    render.RegisterSdkwrapperDrawCallback(&Overlays::draw, &o);
    bool rendered = false;
    auto draw = [&](int i) {
        EXPECT_EQ(render.Update(pictures[size_t(i)].pic(), rendered, nullptr), 0);
        return view->FramesPut();
    };

    const int first = draw(0);
    EXPECT_GE(first, 1);
    EXPECT_EQ(draw(0), first) << "the same picture again";
    EXPECT_EQ(draw(0), first);
    o.on = true;
    EXPECT_EQ(draw(0), first + 1) << "overlays came";
    EXPECT_EQ(draw(0), first + 1);
    o.on = false;
    EXPECT_EQ(draw(0), first + 2) << "overlays went";
    EXPECT_EQ(draw(1), first + 3) << "a new picture";
    // The window's content lost (as under another window): put again.
    XClearArea(x_.get(), view->NativeWindow(), 0, 0, 0, 0, True);
    XSync(x_.get(), False);
    EXPECT_TRUE(eventually([&] { return draw(1) == first + 4; })) << "after an expose";
    EXPECT_EQ(draw(1), first + 4);
    // Another picture under the same frame head (the same id): other planes,
    // put and shown; the first again is put again.
    {
        std::vector<uint8_t> head(ZT_FRAME_HEAD_LEN);
        std::memcpy(head.data(), &pictures[1].pic()->Head, ZT_FRAME_HEAD_LEN);
        Picture grey = copy_picture(pictures[1].pic()->Dec, head);
        const __ZT_DEC_FRAME_S__& d = grey.pic()->Dec;
        std::memset(d.pY, 128, size_t(d.PitchY) * d.Height);
        std::memset(d.pU, 128, size_t(d.PitchUV) * ((d.Height + 1) / 2));
        std::memset(d.pV, 128, size_t(d.PitchUV) * ((d.Height + 1) / 2));
        EXPECT_EQ(render.Update(grey.pic(), rendered, nullptr), 0);
        EXPECT_EQ(view->FramesPut(), first + 5) << "other planes under the same id";
        Frame f;
        ASSERT_TRUE(view->ReadLastFrame(f.rgba, f.width, f.height));
        EXPECT_FALSE(is_red(f.at(f.width / 2, f.height / 2)));
        EXPECT_EQ(render.Update(grey.pic(), rendered, nullptr), 0);
        EXPECT_EQ(view->FramesPut(), first + 5) << "and that picture again";
        EXPECT_EQ(draw(1), first + 6) << "the first under that id again";
        ASSERT_TRUE(view->ReadLastFrame(f.rgba, f.width, f.height));
        EXPECT_TRUE(is_red(f.at(f.width / 2, f.height / 2)));
    }

    struct Case {
        int w, h;
    } cases[] = {{161, 97}, {1, 1}, {2, 3}, {333, 241}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        XResizeWindow(x_.get(), parent, unsigned(c.w), unsigned(c.h));
        XSync(x_.get(), False);
        const int before = view->FramesPut();
        EXPECT_EQ(draw(1), before + 1);
        int cw = 0, ch = 0;
        ASSERT_TRUE(x_.geometry(view->NativeWindow(), cw, ch));
        EXPECT_EQ(cw, c.w);
        EXPECT_EQ(ch, c.h);
        Frame f;
        ASSERT_TRUE(view->ReadLastFrame(f.rgba, f.width, f.height));
        EXPECT_EQ(f.width, c.w);
        EXPECT_EQ(f.height, c.h);
        for (int y : {0, c.h / 2, c.h - 1})
            for (int x : {0, c.w / 2, c.w - 1})
                EXPECT_TRUE(is_red(f.at(x, y))) << x << "," << y;
        if (redirected_) {
            EXPECT_TRUE(eventually([&] {
                return is_red(x_.pixel(parent, 0, 0)) && is_red(x_.pixel(parent, c.w - 1, c.h - 1));
            })) << "on the server";
        }
    }
    // A fisheye layout is drawn by the GL engine only.
    EXPECT_EQ(render.FishSetMode(ZT_FISHEYE_COMB_NONE), 0);
    EXPECT_TRUE(view->DrawsRaster());
    XDestroyWindow(x_.get(), parent);
    XSync(x_.get(), False);
}

// The client destroys the video window while the player's threads draw
// into it: the view moves offscreen and goes on; nothing touches freed
// memory (the suite runs under AddressSanitizer).
TEST_F(RasterView, AWindowDestroyedWhileDrawingLeavesTheViewOffscreen)
{
    std::vector<Picture> pictures = red_pictures(320, 240, 3);
    ASSERT_EQ(pictures.size(), 3u);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Window parent = x_.make_window(200 + round, 150);
        auto render = std::make_unique<CAppleRender>(reinterpret_cast<void*>(parent), false, nullptr, nullptr,
                                                     Draw::Raster);
        MacRenderImplView* view = render->GetImplView();
        ASSERT_TRUE(view->IsWindowed());
        Overlays o;
        o.render = render.get();
        render->RegisterSdkwrapperDrawCallback(&Overlays::draw, &o);
        std::atomic<bool> stop{false};
        std::atomic<int> failures{0}, passes{0};
        std::thread drawer([&] {
            for (int i = 0; !stop; ++i) {
                bool rendered = false;
                failures += render->Update(pictures[size_t(i % 3)].pic(), rendered, nullptr) != 0;
                ++passes;
            }
        });
        EXPECT_TRUE(eventually([&] { return passes.load() > 5; }));
        XDestroyWindow(x_.get(), parent);
        XSync(x_.get(), False);
        EXPECT_TRUE(eventually([&] { return !view->IsWindowed(); })) << "moved offscreen";
        const int after = passes.load();
        EXPECT_TRUE(eventually([&] { return passes.load() > after + 5; })) << "and draws on";
        stop = true;
        drawer.join();
        EXPECT_EQ(failures.load(), 0);
        render.reset();
    }
}

// A picture scaled into a window, larger or smaller, each plane sampled at
// the target pixels' centres (clamped at the edges) as the GL view's linear
// sampling does: against a plain bilinear reference of a noise picture,
// where a column or row off by a fraction of a pixel shows at once.
TEST(RasterScale, PlanesAreSampledAtPixelCentresAsTheGlViewSamples)
{
    struct Case {
        int pw, ph, dw, dh;
    } cases[] = {
        {640, 360, 470, 264}, // a grid tile: luma shrunk, chroma enlarged
        {640, 360, 900, 500}, // both enlarged
        {64, 48, 200, 150},   // enlarged more than three times
        {640, 360, 320, 500}, // width kept, height enlarged
        {640, 360, 241, 163}, // both shrunk
        {640, 360, 1280, 720} // doubled: chroma four times
    };
    auto sample = [](int i, int from, int to, int& at, double& w) {
        const double p = (i + 0.5) * from / to - 0.5;
        at = p <= 0 ? 0 : p >= from - 1 ? from - 1 : int(p);
        w = p <= 0 || p >= from - 1 ? 0 : p - at;
    };
    auto reference = [&](const std::vector<uint8_t>& src, int sw, int sh, int dw, int dh) {
        std::vector<uint8_t> out(size_t(dw) * size_t(dh));
        for (int y = 0; y < dh; ++y) {
            int ay = 0;
            double wy = 0;
            sample(y, sh, dh, ay, wy);
            const int by = std::min(ay + 1, sh - 1);
            for (int x = 0; x < dw; ++x) {
                int ax = 0;
                double wx = 0;
                sample(x, sw, dw, ax, wx);
                const int bx = std::min(ax + 1, sw - 1);
                auto px = [&](int xx, int yy) { return double(src[size_t(yy) * size_t(sw) + size_t(xx)]); };
                const double top = px(ax, ay) * (1 - wx) + px(bx, ay) * wx;
                const double bottom = px(ax, by) * (1 - wx) + px(bx, by) * wx;
                out[size_t(y) * size_t(dw) + size_t(x)] = uint8_t(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
        return out;
    };
    zt_raster::Scratch shared;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + " into " + std::to_string(c.dw) + "x" +
                     std::to_string(c.dh));
        uint32_t seed = 7;
        const NoisePicture noise = noise_picture(c.pw, c.ph, c.pw, c.pw / 2, seed);
        const std::vector<uint8_t>&y = noise.y, &u = noise.u, &v = noise.v;
        const __ZT_DEC_FRAME_S__& pic = noise.pic;
        std::vector<uint8_t> drawn(size_t(c.dw) * size_t(c.dh) * 4);
        const zt_raster::Frame frame{drawn.data(), c.dw * 4, c.dw, c.dh};
        zt_raster::Scratch scratch;
        // Twice: the second with the column tables kept from the first.
        for (int pass = 0; pass < 2; ++pass)
            ASSERT_TRUE(zt_raster::DrawPicture(frame, {0, 0, c.dw, c.dh}, pic, {0, 0, c.pw, c.ph}, scratch));
        // And with tables left by the cases before, of other sizes.
        std::vector<uint8_t> again(drawn.size());
        const zt_raster::Frame again_frame{again.data(), c.dw * 4, c.dw, c.dh};
        ASSERT_TRUE(zt_raster::DrawPicture(again_frame, {0, 0, c.dw, c.dh}, pic, {0, 0, c.pw, c.ph}, shared));
        EXPECT_TRUE(again == drawn) << "tables of other sizes kept";
        const std::vector<uint8_t> ry = reference(y, c.pw, c.ph, c.dw, c.dh);
        const std::vector<uint8_t> ru = reference(u, c.pw / 2, c.ph / 2, c.dw, c.dh);
        const std::vector<uint8_t> rv = reference(v, c.pw / 2, c.ph / 2, c.dw, c.dh);
        std::vector<uint8_t> expected(drawn.size());
        ASSERT_EQ(libyuv::J444ToARGB(ry.data(), c.dw, ru.data(), c.dw, rv.data(), c.dw, expected.data(), c.dw * 4,
                                     c.dw, c.dh),
                  0);
        int worst = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            worst = std::max(worst, std::abs(int(drawn[i]) - int(expected[i])));
        // Two roundings to bytes per plane, carried through the conversion.
        EXPECT_LE(worst, 4);
    }
}

namespace three_planes {

// The scaler as it was before it drew row by row: each plane scaled whole
// into a plane of the target's size, then one conversion over the box. The
// column filter is the plain form of the vector one (the same sums).
void sample_at(int i, int from, int to, int32_t& at, int32_t& weight)
{
    const double s = (i + 0.5) * from / to - 0.5;
    if (s <= 0) {
        at = 0;
        weight = 0;
        return;
    }
    if (s >= from - 1) {
        at = from - 1;
        weight = 0;
        return;
    }
    at = int32_t(s);
    weight = int32_t((s - at) * 256.0 + 0.5);
    if (weight == 256) {
        ++at;
        weight = 0;
    }
}

void scale_plane(const uint8_t* src, int src_stride, int sw, int sh, uint8_t* dst, int dst_stride, int dw, int dh)
{
    const bool libyuv_row = (dw == sw && dh == sh) || (2 * dw == sw && 2 * dh == sh) || (4 * dw == sw && 4 * dh == sh) ||
                            (4 * dw == 3 * sw && 4 * dh == 3 * sh) || (8 * dw == 3 * sw && 8 * dh == 3 * sh) ||
                            (dw == 2 * sw && dh == 2 * sh);
    if (libyuv_row) {
        libyuv::ScalePlane(src, src_stride, sw, sh, dst, dst_stride, dw, dh, libyuv::kFilterBilinear);
        return;
    }
    const size_t columns = size_t(dw);
    std::vector<int32_t> at(columns), weight(columns);
    for (int x = 0; x < dw; ++x)
        sample_at(x, sw, dw, at[size_t(x)], weight[size_t(x)]);
    bool grouped = true;
    for (int g = 0; g < dw / 4 && grouped; ++g)
        for (int k = 0; k < 4; ++k)
            grouped = grouped && at[size_t(g) * 4 + size_t(k)] - at[size_t(g) * 4] + 1 <= 15;
    if (!grouped || !__builtin_cpu_supports("avx2")) {
        libyuv::ScalePlane(src, src_stride, sw, sh, dst, dst_stride, dw, dh, libyuv::kFilterBilinear);
        return;
    }
    std::vector<uint8_t> row(size_t(sw) + 16);
    for (int y = 0; y < dh; ++y) {
        int32_t ry = 0, wy = 0;
        sample_at(y, sh, dh, ry, wy);
        const uint8_t* r0 = src + size_t(ry) * size_t(src_stride);
        const int w8 = std::min(255, wy);
        if (w8 == 0 || ry + 1 >= sh)
            std::memcpy(row.data(), r0, size_t(sw));
        else
            libyuv::InterpolatePlane(r0, src_stride, r0 + src_stride, src_stride, row.data(), sw, sw, 1, w8);
        std::memset(row.data() + sw, row[size_t(sw) - 1], 16);
        uint8_t* out = dst + size_t(y) * size_t(dst_stride);
        for (int x = 0; x < dw; ++x) {
            const uint8_t* p = row.data() + at[size_t(x)];
            out[x] = uint8_t((p[0] * (256 - weight[size_t(x)]) + p[1] * weight[size_t(x)] + 128) >> 8);
        }
    }
}

bool draw(const zt_raster::Frame& f, const zt_raster::Box& dst, const __ZT_DEC_FRAME_S__& p, zt_raster::Box src)
{
    const int pw = int(p.Width), ph = int(p.Height);
    src.left = std::max(src.left, 0) & ~1;
    src.top = std::max(src.top, 0) & ~1;
    src.right = std::min(src.right, pw);
    src.bottom = std::min(src.bottom, ph);
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    const uint8_t* y = p.pY + size_t(src.top) * p.PitchY + size_t(src.left);
    const uint8_t* u = p.pU + size_t(src.top / 2) * p.PitchUV + size_t(src.left / 2);
    const uint8_t* v = p.pV + size_t(src.top / 2) * p.PitchUV + size_t(src.left / 2);
    const size_t plane = size_t(dw) * size_t(dh);
    std::vector<uint8_t> sy(plane), su(plane), sv(plane);
    int py = int(p.PitchY);
    if (sw != dw || sh != dh) {
        scale_plane(y, py, sw, sh, sy.data(), dw, dw, dh);
        y = sy.data();
        py = dw;
    }
    const int cw = (sw + 1) / 2, ch = (sh + 1) / 2;
    scale_plane(u, int(p.PitchUV), cw, ch, su.data(), dw, dw, dh);
    scale_plane(v, int(p.PitchUV), cw, ch, sv.data(), dw, dw, dh);
    uint8_t* out = f.argb + size_t(dst.top) * size_t(f.stride) + size_t(dst.left) * 4;
    return libyuv::J444ToARGB(y, py, su.data(), dw, sv.data(), dw, out, f.stride, dw, dh) == 0;
}

} // namespace three_planes

// Every size, part, odd size and pitch draws exactly what the three-plane
// scaler drew, byte for byte, and nothing outside the picture's box: with
// tables made for the size, kept from a picture before, and left by other
// sizes.
TEST(RasterScale, EverySizePartAndPitchDrawsWhatTheThreePlaneScalerDrew)
{
    struct Case {
        const char* what;
        int pw, ph, pad;        // picture, and bytes past each plane row
        zt_raster::Box part;    // right 0: the whole picture
        int fw, fh;             // frame
        zt_raster::Box place;
    } cases[] = {
        {"local playback window", 1280, 720, 0, {}, 950, 530, {0, 0, 950, 530}},
        {"grid tile", 640, 360, 0, {}, 280, 160, {0, 0, 280, 160}},
        {"tile inside a wider frame, padded rows", 640, 360, 40, {}, 301, 190, {9, 13, 289, 173}},
        {"grown a little", 640, 360, 0, {}, 900, 500, {0, 0, 900, 500}},
        {"grown many times, odd", 99, 75, 3, {}, 1001, 613, {0, 0, 1001, 613}},
        {"one pixel less each way", 1280, 720, 0, {}, 1279, 719, {0, 0, 1279, 719}},
        {"width kept, height grown", 640, 360, 0, {}, 640, 500, {0, 0, 640, 500}},
        {"odd picture, odd box", 641, 361, 5, {}, 397, 223, {0, 0, 397, 223}},
        {"odd picture at its own size", 641, 361, 3, {}, 641, 361, {0, 0, 641, 361}},
        {"own size", 640, 360, 8, {}, 660, 370, {10, 5, 650, 365}},
        {"halved: chroma at its own size", 1280, 720, 16, {}, 640, 360, {0, 0, 640, 360}},
        {"quartered", 1280, 720, 0, {}, 320, 180, {0, 0, 320, 180}},
        {"three quarters", 640, 360, 0, {}, 480, 270, {0, 0, 480, 270}},
        {"three eighths", 640, 360, 0, {}, 240, 135, {0, 0, 240, 135}},
        {"doubled", 320, 180, 0, {}, 640, 360, {0, 0, 640, 360}},
        {"shrunk more than four times", 1920, 1080, 0, {}, 200, 112, {0, 0, 200, 112}},
        {"a part from odd corners", 1280, 720, 24, {333, 101, 901, 555}, 950, 530, {0, 0, 950, 530}},
        {"a part at its own size", 640, 360, 0, {100, 50, 420, 230}, 320, 180, {0, 0, 320, 180}},
        {"a part past the picture", 640, 360, 0, {500, 300, 800, 400}, 333, 77, {0, 0, 333, 77}},
        {"into one pixel", 640, 360, 0, {}, 1, 1, {0, 0, 1, 1}},
        {"one pixel grown", 1, 1, 0, {}, 3, 2, {0, 0, 3, 2}},
        {"one pixel", 1, 1, 0, {}, 1, 1, {0, 0, 1, 1}},
        {"two by two grown", 2, 2, 1, {}, 5, 7, {1, 1, 4, 6}},
    };
    zt_raster::Scratch shared;
    uint32_t seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int cw = (c.pw + 1) / 2;
        const int pitch_y = c.pw + c.pad, pitch_uv = cw + c.pad;
        const NoisePicture noise = noise_picture(c.pw, c.ph, pitch_y, pitch_uv, seed);
        const __ZT_DEC_FRAME_S__& pic = noise.pic;
        const zt_raster::Box part = c.part.right ? c.part : zt_raster::Box{0, 0, c.pw, c.ph};
        // Rows of four bytes a pixel end to end, and rows with bytes past
        // their pixels.
        for (const int stride : {c.fw * 4, c.fw * 4 + 12}) {
            SCOPED_TRACE("frame rows of " + std::to_string(stride) + " bytes");
            const std::vector<uint8_t> blank(size_t(stride) * size_t(c.fh), 0x5a);
            std::vector<uint8_t> expected = blank;
            ASSERT_TRUE(three_planes::draw({expected.data(), stride, c.fw, c.fh}, c.place, pic, part));
            std::vector<uint8_t> fresh = blank, kept = blank, others = blank;
            zt_raster::Scratch scratch;
            ASSERT_TRUE(zt_raster::DrawPicture({fresh.data(), stride, c.fw, c.fh}, c.place, pic, part, scratch));
            ASSERT_TRUE(zt_raster::DrawPicture({kept.data(), stride, c.fw, c.fh}, c.place, pic, part, scratch));
            ASSERT_TRUE(zt_raster::DrawPicture({others.data(), stride, c.fw, c.fh}, c.place, pic, part, shared));
            auto first_difference = [&](const std::vector<uint8_t>& got) {
                const auto d = std::mismatch(got.begin(), got.end(), expected.begin());
                if (d.first == got.end())
                    return std::string("none");
                const size_t i = size_t(d.first - got.begin());
                return "at x " + std::to_string(i % size_t(stride) / 4) + ", y " + std::to_string(i / size_t(stride)) +
                       ": " + std::to_string(*d.first) + " for " + std::to_string(*d.second);
            };
            EXPECT_TRUE(fresh == expected) << "tables made for the size; first difference " << first_difference(fresh);
            EXPECT_TRUE(kept == expected) << "tables kept; first difference " << first_difference(kept);
            EXPECT_TRUE(others == expected) << "tables of other sizes; first difference " << first_difference(others);
        }
    }
}

// Pictures handed to a raster view ahead of their pass (on the decoding
// thread) are scaled then into frames of their own, put when shown: the frame is the one a
// view that scales at show time draws, overlays on top included. What
// changed between the two (the view's size, a zoom, the proportion, the
// pictures thrown away, a layout drawn by GL) makes the pass scale from the
// picture again, and a picture skipped on the way takes nothing with it.
TEST(RasterAhead, PicturesScaledAheadShowAsAPassScalingThemWouldDraw)
{
    MediaSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.frames = 5;
    spec.gop = 5;
    spec.source = "testsrc2";
    std::vector<Picture> pictures = decode_pictures(spec);
    ASSERT_EQ(pictures.size(), 5u);
    struct Case {
        const char* name;
        // Between Prepare and the pass, on both views; whether what was
        // scaled ahead is of no use after it.
        std::function<bool(CAppleRender&)> change;
        bool new_epoch;
        bool skip_first; // the first picture handed ahead is never shown
    } cases[] = {
        {"nothing changed", nullptr, false, false},
        {"a picture skipped", nullptr, false, true},
        {"view resized", [](CAppleRender& r) { r.GetImplView()->SetFrameSize(201, 97); return true; }, false, false},
        {"zoomed", [](CAppleRender& r) { return r.AdjustViewArea(40, 200, 30, 150) == 0; }, false, false},
        {"picture proportion",
         [](CAppleRender& r) { return r.RenderActualProportion(ZT_PROPORTION_PICTURE) == 0; }, false, false},
        {"pictures thrown away", [](CAppleRender&) { return true; }, true, false},
        // Without a GL context the view stays raster and loses nothing.
        {"fisheye layout and back",
         [](CAppleRender& r) {
             const bool gl = r.GetImplView()->FishSetMode(1) == 0;
             r.GetImplView()->FishSetMode(41);
             return gl;
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool overlays : {false, true}) {
            SCOPED_TRACE(overlays ? "with overlays" : "without overlays");
            // The view under test and one that scales every picture when shown.
            CAppleRender render(nullptr, false, nullptr, nullptr, Draw::Raster);
            CAppleRender plain(nullptr, false, nullptr, nullptr, Draw::Raster);
            Overlays o[2];
            for (int k = 0; k < 2; ++k) {
                CAppleRender& r = k == 0 ? render : plain;
                MacRenderImplView* v = r.GetImplView();
                ASSERT_TRUE(v->DrawsRaster());
                v->SetFrameSize(280, 150);
                v->reshape();
                v->EnableReadBack(true);
                o[k].render = &r;
                o[k].on = overlays;
                r.RegisterSdkwrapperDrawCallback(&Overlays::draw, &o[k]);
            }
            MacRenderImplView* view = render.GetImplView();
            bool rendered = false;
            auto same_frames = [&] {
                Frame f[2];
                EXPECT_TRUE(view->ReadLastFrame(f[0].rgba, f[0].width, f[0].height));
                EXPECT_TRUE(plain.GetImplView()->ReadLastFrame(f[1].rgba, f[1].width, f[1].height));
                EXPECT_EQ(f[0].width, f[1].width);
                EXPECT_EQ(f[0].height, f[1].height);
                return !f[0].rgba.empty() && f[0].rgba == f[1].rgba;
            };
            // The first pass gives the view its geometry; pictures handed
            // ahead then have it make the frames they went without at the
            // next pass.
            ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
            render.Prepare(pictures[1].pic(), 0);
            render.Prepare(pictures[2].pic(), 0);
            ASSERT_EQ(render.Update(pictures[0].pic(), rendered, nullptr), 0);
            ASSERT_EQ(view->FramesFromPrepared(), 0);
            render.Prepare(pictures[1].pic(), 0);
            render.Prepare(pictures[2].pic(), 0);
            bool dropped = false;
            if (c.change) {
                dropped = c.change(render);
                c.change(plain);
            }
            const uint32_t epoch = c.new_epoch ? 1 : 0;
            if (c.new_epoch)
                render.Prepare(pictures[3].pic(), epoch);
            const int before = view->FramesFromPrepared();
            const size_t shown = c.skip_first ? 2 : 1;
            ASSERT_EQ(render.Update(pictures[shown].pic(), rendered, nullptr), 0);
            ASSERT_EQ(plain.Update(pictures[shown].pic(), rendered, nullptr), 0);
            EXPECT_EQ(view->FramesFromPrepared() - before, dropped ? 0 : 1);
            EXPECT_TRUE(same_frames()) << "the frame of a pass scaling the picture";
            // Once a pass has drawn with the change, a picture handed ahead
            // is of use again.
            render.Prepare(pictures[4].pic(), epoch);
            const int again = view->FramesFromPrepared();
            ASSERT_EQ(render.Update(pictures[4].pic(), rendered, nullptr), 0);
            ASSERT_EQ(plain.Update(pictures[4].pic(), rendered, nullptr), 0);
            EXPECT_EQ(view->FramesFromPrepared() - again, 1);
            EXPECT_TRUE(same_frames());
        }
    }
}

// In a real window, pictures handed ahead on another thread are drawn into
// frames of their own that the pass puts as they are: the server shows, for
// every picture, what a view scaling it at show time puts, overlays on top,
// also after the window was resized with frames of the old size waiting and
// when more pictures wait than the view has frames for.
TEST_F(RasterView, PicturesScaledAheadArePutAsAViewScalingThemPutsThem)
{
    MediaSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.frames = 12;
    spec.gop = 12;
    spec.source = "testsrc2";
    std::vector<Picture> pictures = decode_pictures(spec);
    ASSERT_EQ(pictures.size(), 12u);
    XDestroyWindow(x_.get(), window(8, 8));
    Window parents[2] = {window(300, 170), window(300, 170)};
    std::unique_ptr<CAppleRender> renders[2];
    Overlays o[2];
    for (int k = 0; k < 2; ++k) {
        renders[k].reset(new CAppleRender(reinterpret_cast<void*>(parents[k]), false, nullptr, nullptr, Draw::Raster));
        ASSERT_TRUE(renders[k]->GetImplView()->IsWindowed());
        renders[k]->GetImplView()->EnableReadBack(true);
        o[k].render = renders[k].get();
        renders[k]->RegisterSdkwrapperDrawCallback(&Overlays::draw, &o[k]);
    }
    CAppleRender& ahead = *renders[0];
    MacRenderImplView* view = ahead.GetImplView();
    bool rendered = false;
    auto show = [&](size_t i) {
        for (auto& r : renders)
            EXPECT_EQ(r->Update(pictures[i].pic(), rendered, nullptr), 0);
        Frame f[2];
        for (int k = 0; k < 2; ++k)
            EXPECT_TRUE(renders[k]->GetImplView()->ReadLastFrame(f[k].rgba, f[k].width, f[k].height));
        EXPECT_TRUE(!f[0].rgba.empty() && f[0].rgba == f[1].rgba) << "picture " << i << ": the frame";
        if (!redirected_)
            return;
        // Each view puts on a connection of its own, flushed but not synced:
        // the server takes those requests in its own time.
        Frame s0, s1;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            XSync(x_.get(), False);
            s0 = screen(parents[0], f[0].width, f[0].height);
            s1 = screen(parents[1], f[1].width, f[1].height);
            if (!s0.rgba.empty() && s0.rgba == s1.rgba)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < until);
        EXPECT_TRUE(!s0.rgba.empty() && s0.rgba == s1.rgba) << "picture " << i << ": on the server";
    };
    // As the decoding thread hands them: another thread than the pass's.
    auto hand_ahead = [&](size_t from, size_t to) {
        std::thread t([&] {
            for (size_t i = from; i < to; ++i)
                ahead.Prepare(pictures[i].pic(), 0);
        });
        t.join();
    };

    struct Round {
        const char* name;
        int width, height; // the windows', before the round
        bool overlays;
        size_t from, to; // handed ahead, then shown in order
        int put_as_drawn_ahead;
    } rounds[] = {
        // The first time the view has no frames yet: it makes as many as
        // it went without.
        {"first pictures ahead", 300, 170, false, 1, 3, 0},
        {"frames of its own", 300, 170, false, 3, 5, 2},
        // One more waits than the view has frames: it is scaled when shown.
        {"with overlays, one frame short", 300, 170, true, 5, 8, 2},
        // Frames of the old size go, and the view makes new ones.
        {"resized", 257, 199, true, 8, 9, 0},
        {"at the new size", 257, 199, true, 9, 12, 3},
    };
    ASSERT_EQ(ahead.Update(pictures[0].pic(), rendered, nullptr), 0);
    ASSERT_EQ(renders[1]->Update(pictures[0].pic(), rendered, nullptr), 0);
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.name);
        for (int k = 0; k < 2; ++k) {
            o[k].on = r.overlays;
            XResizeWindow(x_.get(), parents[k], unsigned(r.width), unsigned(r.height));
        }
        XSync(x_.get(), False);
        hand_ahead(r.from, r.to);
        const int before = view->FramesFromPrepared();
        for (size_t i = r.from; i < r.to; ++i)
            show(i);
        EXPECT_EQ(view->FramesFromPrepared() - before, r.put_as_drawn_ahead);
    }
    renders[0].reset();
    renders[1].reset();
    for (Window p : parents)
        XDestroyWindow(x_.get(), p);
    XSync(x_.get(), False);
}
