// The fisheye view of the other hosts (CSafariRender with fisheye),
// offscreen: the picture flat before any layout (checked pixel by pixel),
// dewarped after one (against the numpy reference), a wider pitch, the last
// of two layout requests, control requests, odd sizes.
#include "fisheye_fixture.h"

#include <cmath>

#include "Video/safari/FishEyeAppleRenderImplView.h"
#include "Video/safari/SafariRender.h"

using namespace fish_test;

namespace {

struct Picture {
    std::vector<uint8_t> y, u, v;
    __ZT_PICTURE_S__ pic{};
};

// The planes with the given pitches (0: tight); padding bytes are 255.
Picture with_pitch(const Planes& p, int pitch, int pitch_uv)
{
    const int w = p.width, h = p.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    pitch = pitch ? pitch : w;
    pitch_uv = pitch_uv ? pitch_uv : cw;
    Picture out;
    out.y.assign(size_t(pitch) * h, 255);
    out.u.assign(size_t(pitch_uv) * ch, 255);
    out.v.assign(size_t(pitch_uv) * ch, 255);
    for (int r = 0; r < h; ++r)
        std::memcpy(&out.y[size_t(r) * pitch], p.y() + size_t(r) * w, size_t(w));
    for (int r = 0; r < ch; ++r) {
        std::memcpy(&out.u[size_t(r) * pitch_uv], p.u() + size_t(r) * cw, size_t(cw));
        std::memcpy(&out.v[size_t(r) * pitch_uv], p.v() + size_t(r) * cw, size_t(cw));
    }
    out.pic.Dec.pY = out.y.data();
    out.pic.Dec.pU = out.u.data();
    out.pic.Dec.pV = out.v.data();
    out.pic.Dec.Width = uint32_t(w);
    out.pic.Dec.Height = uint32_t(h);
    out.pic.Dec.PitchY = uint32_t(pitch);
    out.pic.Dec.PitchUV = uint32_t(pitch_uv);
    return out;
}

std::vector<uint8_t> draw(CSafariRender& render, Picture& p)
{
    bool rendered = false;
    EXPECT_EQ(render.Update(&p.pic, rendered, nullptr), 0);
    EXPECT_TRUE(rendered);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(render.GetFishView()->ReadLastFrame(rgba, w, h));
    return rgba;
}

} // namespace

TEST(FishView, OddSizesKeepTheirLastChromaColumnAndRow)
{
    // Grey with a last chroma column of magenta and a last chroma row of
    // green: the flat picture shows both at its right and bottom edge.
    Clock clock;
    const int w = 481, h = 361, cw = (w + 1) / 2, ch = (h + 1) / 2;
    Planes p;
    p.width = w;
    p.height = h;
    p.yuv.assign(size_t(w) * h + 2 * size_t(cw) * ch, 128);
    uint8_t* u = p.yuv.data() + size_t(w) * h;
    uint8_t* v = u + size_t(cw) * ch;
    for (int r = 0; r < ch; ++r) {
        u[size_t(r) * cw + cw - 1] = v[size_t(r) * cw + cw - 1] = 255;
    }
    for (int c = 0; c < cw - 1; ++c)
        u[size_t(ch - 1) * cw + c] = v[size_t(ch - 1) * cw + c] = 0;
    CSafariRender render(nullptr, true, nullptr, nullptr);
    FishEyeAppleRenderImplView* view = render.GetFishView();
    ASSERT_NE(view, nullptr);
    view->SetFrameSize(w, h);
    view->EnableReadBack(true);
    for (const int pitch_uv : {0, 256}) {
        SCOPED_TRACE(pitch_uv);
        Picture pic = with_pitch(p, 0, pitch_uv);
        const std::vector<uint8_t> flat = draw(render, pic);
        ASSERT_EQ(flat.size(), size_t(w) * h * 4);
        const Rgb right = at(flat, w, w - 1, h / 2), bottom = at(flat, w, w / 2, h - 1), mid = at(flat, w, w / 2, h / 2);
        EXPECT_GT(right.r, 200);
        EXPECT_LT(right.g, 60);
        EXPECT_GT(bottom.g, 200);
        EXPECT_LT(bottom.r, 60);
        EXPECT_NEAR(mid.g, 128, 4);
        EXPECT_LE(plain_difference(p, flat), 3);
    }
}

TEST(FishView, FlatBeforeALayoutDewarpedAfter)
{
    Clock clock;
    const int size = 480;
    Planes planes = fisheye_planes(size);
    ASSERT_EQ(planes.yuv.size(), size_t(size * size * 3 / 2));
    CSafariRender render(nullptr, true, nullptr, nullptr);
    FishEyeAppleRenderImplView* view = render.GetFishView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(render.FishControl(nullptr), -1);
    _FISH_CONTROL_REQ_S_ early{};
    early.kind = ZT_FISH_REQ_MOUSE;
    EXPECT_EQ(render.FishControl(&early), -1) << "no engine before a layout";
    view->SetFrameSize(size, size);
    view->EnableReadBack(true);

    // Flat, one texel per pixel, upright; a wider pitch shows the same.
    Picture tight = with_pitch(planes, 0, 0);
    Picture padded = with_pitch(planes, 512, 256);
    const std::vector<uint8_t> flat = draw(render, tight);
    ASSERT_EQ(flat.size(), size_t(size * size * 4));
    EXPECT_LE(plain_difference(planes, flat), 2);
    EXPECT_EQ(draw(render, padded), flat);
    int w = 0, h = 0;
    render.GetPicSize(w, h);
    EXPECT_EQ(w, size);

    // Dewarped in a 360 x 240 view after a layout request: two requests
    // before a picture apply only the last, with that picture.
    const int W = 360, H = 240;
    view->SetFrameSize(W, H);
    ASSERT_EQ(render.FishSetMode(ztFISHEYE_COMB_TYPE_E(5)), 0);
    ASSERT_EQ(render.FishSetMode(ztFISHEYE_COMB_TYPE_E(3)), 0);
    void* engine = view->EngineForTest();
    ASSERT_NE(engine, nullptr);
    std::vector<uint8_t> pano = draw(render, padded);
    ztFISHEYE_ATTR_S a{};
    fishEyeGetParam(engine, &a);
    EXPECT_EQ(a.comb, 3u);
    std::vector<std::string> dirs{dump_case("host_pano360", planes, a, W, H, pano)};

    // A slow drag through the view turns the panorama.
    auto mouse = [&](int event, float x, float y) {
        _FISH_CONTROL_REQ_S_ r = mouse_request(event, x, y, W, H);
        return render.FishControl(&r);
    };
    EXPECT_EQ(mouse(ZT_FISH_MOUSE_DOWN, 100, 120), 1);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(mouse(ZT_FISH_MOUSE_MOVE, 100.0f + i, 120), 1);
    EXPECT_EQ(mouse(ZT_FISH_MOUSE_UP, 110, 120), 1);
    _FISH_CONTROL_REQ_S_ snap{};
    snap.kind = ZT_FISH_REQ_EVENT;
    EXPECT_EQ(render.FishControl(&snap), 0) << "events answer false";
    std::vector<uint8_t> turned = draw(render, tight);
    EXPECT_NE(turned, pano);
    fishEyeGetParam(engine, &a);
    dirs.push_back(dump_case("host_pano360_turned", planes, a, W, H, turned));

    // A nine-view layout over the circle, then odd sizes with a wider pitch.
    ASSERT_EQ(render.FishSetMode(ztFISHEYE_COMB_TYPE_E(12)), 0);
    std::vector<uint8_t> nine = draw(render, tight);
    fishEyeGetParam(engine, &a);
    EXPECT_EQ(a.comb, 12u);
    dirs.push_back(dump_case("host_circle_8ptz", planes, a, W, H, nine));
    Planes odd = fisheye_planes(481);
    Picture odd_padded = with_pitch(odd, 512, 256);
    EXPECT_NE(draw(render, odd_padded), nine);

    std::string report;
    EXPECT_TRUE(reference_agrees(dirs, report)) << report;
    std::printf("%s", report.c_str());
}
