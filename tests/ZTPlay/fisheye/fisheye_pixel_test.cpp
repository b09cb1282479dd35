// Dewarped frames drawn offscreen on Mesa against a reference computed by a
// small numpy rasteriser from the projection formulas (fisheye_reference.py),
// for every view kind and mount; overlays, transitions and the press on an
// outline checked on the same frames.
#include "fisheye_fixture.h"

#include <functional>
#include <cstdlib>
#include <map>

using namespace fish_test;

namespace {

const int kW = 360, kH = 240;

struct Case {
    const char* name;
    int comb;
    std::function<void(ztFISHEYE_ATTR_S&)> tweak;
};

void none(ztFISHEYE_ATTR_S&) {}

std::vector<Case> cases()
{
    return {
        {"flat_ceiling_shifted", 0, [](ztFISHEYE_ATTR_S& a) { a.views[0].zoom = 1.5f, a.views[0].pan = 40, a.views[0].tilt = -30; }},
        {"flat_wall", 25, none},
        {"vr_ceiling_culled", 1, [](ztFISHEYE_ATTR_S& a) { a.views[0].tilt = 20, a.views[0].pan = 40; }},
        {"vr_desktop_culled", 14, [](ztFISHEYE_ATTR_S& a) { a.views[0].tilt = -15, a.views[0].zoom = 2; }},
        {"vr_wall_no_culling", 26, [](ztFISHEYE_ATTR_S& a) { a.views[0].pan = 10, a.views[0].tilt = 10; }},
        {"cylinder_ceiling", 2, [](ztFISHEYE_ATTR_S& a) { a.views[0].tilt = -20, a.views[0].pan = 15; }},
        {"cylinder_flattened", 2, [](ztFISHEYE_ATTR_S& a) { a.views[0].tilt = -40; }},
        {"cylinder_desktop", 15, none},
        {"pano360_ceiling", 3, [](ztFISHEYE_ATTR_S& a) { a.views[0].pan = 30; }},
        {"pano360_desktop", 16, none},
        {"pano180_ceiling", 4, none},
        {"pano180_desktop", 17, [](ztFISHEYE_ATTR_S& a) { a.views[0].pan = -20; }},
        {"wall_panorama", 27, none},
        {"ptz2_ceiling", 5, [](ztFISHEYE_ATTR_S& a) { a.views[1].zoom = 2, a.views[1].tilt = 45; }},
        {"ptz4_ceiling", 6, none},
        {"ptz4_desktop", 18, [](ztFISHEYE_ATTR_S& a) { a.views[2].zoom = 3; }},
        {"ptz4_wall", 28, [](ztFISHEYE_ATTR_S& a) { a.views[0].pan = -40, a.views[0].tilt = 20; }},
        {"ptz4_fourth_mount", 36, none},
        {"pano360_6ptz_ceiling", 9, none},
        {"pano360_3ptz_desktop", 20, none},
        {"circle_8ptz_ceiling", 12, none},
        {"wallpano_8ptz", 30, none},
        {"circle_3ptz_wall", 31, none},
    };
}

} // namespace

TEST(FisheyePixels, LayoutsMatchTheReference)
{
    Clock clock;
    Planes p = fisheye_planes(480);
    ASSERT_EQ(p.yuv.size(), size_t(480 * 480 * 3 / 2));
    GlTarget t(kW, kH);
    ASSERT_TRUE(t.ok());
    t.upload(p);
    std::vector<std::string> dirs;
    for (const Case& c : cases()) {
        Engine e(t, c.comb);
        e.draw(); // records the render rectangle the clamps use
        ztFISHEYE_ATTR_S a = e.param();
        c.tweak(a);
        e.set(a);
        a = e.param();
        std::vector<uint8_t> ours = e.draw();
        ASSERT_EQ(ours.size(), size_t(kW * kH * 4)) << c.name;
        dirs.push_back(dump_case(c.name, p, a, kW, kH, ours));
    }
    std::string report;
    EXPECT_TRUE(reference_agrees(dirs, report)) << report;
    std::printf("%s", report.c_str());
}

namespace {

struct Box {
    int x0, y0, x1, y1; // pixels, top-left origin, x1/y1 exclusive
};

// A view's rectangle in read-back pixels (rows from the top).
Box view_box(const FISHEYE_VIEW_S& v)
{
    const int x = int(v.x * kW), y = int(v.y * kH), w = int(v.w * kW), h = int(v.h * kH);
    return {x, kH - (y + h), x + w, kH - y};
}

bool same_colour(Rgb a, const float* c) { return std::abs(a.r - int(c[0] * 255)) < 3 && std::abs(a.g - int(c[1] * 255)) < 3 && std::abs(a.b - int(c[2] * 255)) < 3; }

} // namespace

// Outlines over the panorama in each PTZ view's colour where the reference
// puts them, the highlighted one thicker and framed; a press inside one of
// them makes that view the drag view; all gone after 11 quiet seconds.
TEST(FisheyePixels, OutlinesLandWhereTheReferencePutsThemAndFollowThePress)
{
    Clock clock;
    Planes p = fisheye_planes(480);
    GlTarget t(kW, kH);
    ASSERT_TRUE(t.ok());
    t.upload(p);
    std::vector<std::string> dirs;
    for (int comb : {8, 10, 29}) {
        SCOPED_TRACE(comb);
        Engine e(t, comb);
        const std::vector<uint8_t> plain = e.draw();
        ztFISHEYE_ATTR_S a = e.param();
        ASSERT_TRUE(a.hasPano);
        const FISHEYE_VIEW_S& ptz0 = a.views[0];
        Box b0 = view_box(ptz0);
        // A press on PTZ view 0 highlights it.
        EXPECT_TRUE(e.mouse(ZT_FISH_MOUSE_DOWN, (b0.x0 + b0.x1) / 2.0f, (b0.y0 + b0.y1) / 2.0f));
        EXPECT_TRUE(e.mouse(ZT_FISH_MOUSE_UP, (b0.x0 + b0.x1) / 2.0f, (b0.y0 + b0.y1) / 2.0f));
        a = e.param();
        EXPECT_EQ(a.overlay, 1);
        EXPECT_EQ(a.highlight, 0);
        std::vector<uint8_t> lit = e.draw();
        dirs.push_back(dump_case("overlay_" + std::to_string(comb), p, a, kW, kH, lit));
        // The frame: view 0's border in its colour (red).
        int red = 0;
        for (int x = b0.x0 + 2; x < b0.x1 - 2; ++x)
            red += same_colour(at(lit, kW, x, b0.y0), g_vColor[0]) || same_colour(at(lit, kW, x, b0.y1 - 1), g_vColor[0]);
        EXPECT_GE(red, (b0.x1 - b0.x0 - 4)) << "frame around the highlighted view";
        // View 1's outline: pixels that turned green; pressing at their middle
        // picks view 1.
        Box pb = view_box(a.views[a.panoIndex]);
        long sx = 0, sy = 0, n = 0;
        for (int y = pb.y0 + 1; y < pb.y1 - 1; ++y)
            for (int x = pb.x0 + 1; x < pb.x1 - 1; ++x)
                if (same_colour(at(lit, kW, x, y), g_vColor[1]) && !same_colour(at(plain, kW, x, y), g_vColor[1]))
                    sx += x, sy += y, ++n;
        ASSERT_GT(n, 10) << "view 1's outline drawn over the overview view";
        const float cx = float(sx) / n, cy = float(sy) / n;
        EXPECT_TRUE(e.mouse(ZT_FISH_MOUSE_DOWN, cx, cy));
        EXPECT_EQ(static_cast<CFishCorrect*>(e.handle())->Control()->DragView(), 1u) << cx << "," << cy;
        EXPECT_EQ(e.param().highlight, 1);
        EXPECT_TRUE(e.mouse(ZT_FISH_MOUSE_UP, cx, cy));
        // Quiet for 11 s: no outline, no frame.
        Clock::advance(11.0);
        EXPECT_EQ(e.draw(), plain);
    }
    std::string report;
    EXPECT_TRUE(reference_agrees(dirs, report)) << report;
    std::printf("%s", report.c_str());
}

// In every nine-view layout a press on a PTZ view's drawn marker selects
// that view (over a 360 degree panorama the press used to look half a turn
// away from the marker and took another view).
TEST(FisheyePixels, PressOnADrawnMarkerSelectsItsView)
{
    Clock clock;
    Planes p = fisheye_planes(480);
    GlTarget t(kW, kH);
    ASSERT_TRUE(t.ok());
    t.upload(p);
    int layouts = 0, panoramas = 0;
    for (int comb = 0; comb <= 40; ++comb) {
        Engine e(t, comb);
        const std::vector<uint8_t> plain = e.draw();
        ztFISHEYE_ATTR_S a = e.param();
        if (a.count != 9 || !a.hasPano)
            continue;
        SCOPED_TRACE(comb);
        ++layouts;
        panoramas += a.panoKind == FISH_KIND_PANO_360;
        // Markers on, none highlighted.
        a.overlay = 1;
        a.highlight = a.panoIndex;
        fish_now(&a.lastActivity);
        e.set(a);
        const std::vector<uint8_t> lit = e.draw();
        Box pb = view_box(a.views[a.panoIndex]);
        for (int j = 0; j < a.count; ++j) {
            if (j == a.panoIndex || a.views[j].kind != FISH_KIND_PTZ)
                continue;
            long sx = 0, sy = 0, n = 0;
            for (int y = pb.y0 + 1; y < pb.y1 - 1; ++y)
                for (int x = pb.x0 + 1; x < pb.x1 - 1; ++x)
                    if (same_colour(at(lit, kW, x, y), g_vColor[j]) && !same_colour(at(plain, kW, x, y), g_vColor[j]))
                        sx += x, sy += y, ++n;
            ASSERT_GT(n, 10) << "view " << j << "'s marker drawn";
            const float cx = float(sx) / n, cy = float(sy) / n;
            EXPECT_TRUE(e.mouse(ZT_FISH_MOUSE_DOWN, cx, cy));
            EXPECT_EQ(e.engine()->Control()->DragView(), uint32_t(j)) << "press at " << cx << "," << cy;
            EXPECT_EQ(e.param().highlight, j);
            EXPECT_TRUE(e.mouse(ZT_FISH_MOUSE_UP, cx, cy));
        }
    }
    EXPECT_GE(layouts, 4);
    EXPECT_GE(panoramas, 2) << "layouts 10 and 22";
}

// A switch between two single-view layouts morphs over 50 frames and ends
// on the target; a VR double click zooms in over 50 frames and back.
TEST(FisheyePixels, TransitionsMorphAndEndOnTheTarget)
{
    Clock clock;
    Planes p = fisheye_planes(480);
    GlTarget t(kW, kH);
    ASSERT_TRUE(t.ok());
    t.upload(p);
    std::vector<uint8_t> circle, panorama;
    {
        Engine fresh(t, 3);
        panorama = fresh.draw();
    }
    Engine e(t, 2); // cylinder first: 2 -> 3 arms a morph
    e.draw();
    fishEyeSetMode(e.handle(), 3);
    ASSERT_EQ(e.param().transition.active, 1);
    std::vector<uint8_t> mid;
    for (int i = 0; i < 25; ++i)
        mid = e.draw();
    EXPECT_NE(mid, panorama);
    EXPECT_NEAR(e.param().transition.t, 0.5f, 0.021f);
    int frames = 25;
    while (e.param().transition.active && frames < 60) {
        e.draw();
        ++frames;
    }
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 51);
    EXPECT_EQ(e.draw(), panorama);

    Engine vr(t, 1);
    const std::vector<uint8_t> wide = vr.draw();
    EXPECT_TRUE(vr.mouse(ZT_FISH_MOUSE_DBLCLICK, kW * 0.5f, kH * 0.25f));
    ASSERT_EQ(vr.param().transition.active, 1);
    for (int i = 0; i < 52; ++i)
        vr.draw();
    ztFISHEYE_ATTR_S a = vr.param();
    EXPECT_EQ(a.transition.active, 0);
    EXPECT_FLOAT_EQ(a.views[0].zoom, 4.0f);
    EXPECT_GT(a.views[0].tilt, 0.0f);
    EXPECT_NE(vr.draw(), wide);
    EXPECT_TRUE(vr.mouse(ZT_FISH_MOUSE_DBLCLICK, kW * 0.5f, kH * 0.25f));
    for (int i = 0; i < 52; ++i)
        vr.draw();
    a = vr.param();
    EXPECT_FLOAT_EQ(a.views[0].zoom, 1.0f);
    EXPECT_FLOAT_EQ(a.views[0].tilt, 0.0f);
    EXPECT_EQ(vr.draw(), wide);
}
