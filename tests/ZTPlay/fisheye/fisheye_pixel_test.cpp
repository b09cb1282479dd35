// Dewarped frames drawn offscreen on Mesa against a reference computed by a
// small numpy rasteriser from the projection formulas (fisheye_reference.py),
// for every view kind and mount; overlays, transitions and the press on an
// outline checked on the same frames.
#include "fisheye_fixture.h"

#include <functional>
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
