// The fisheye engine without OpenGL: layouts and their defaults, the
// parameter store's clamps, layout switches, meshes, and the control
// requests (PTZ steps, scans, wheel, presses, double clicks, flings).
#include "fisheye_fixture.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "Video/fisheye/fish_mesh.h"

using namespace fish_test;

namespace {

// An engine with a 400 x 300 render rectangle and no GL.
struct Bare {
    // Created by the member initialiser, so the handle exists before the constructor body runs.
    // Each Bare owns its engine and releases it in the destructor; the tests build every one in
    // place and never copy it.
    void* h = fishEyeCreate();
    explicit Bare(int comb)
    {
        // The size matters beyond this line: req() divides mouse pixels by the same 400 and 300,
        // and the circle-shift row of the clamp test expects its limits to equal them.
        ztFISH_RENDER_RANGE_S r{0, 0, 400, 300};
        fishEyeCorrect(h, nullptr, nullptr, &r); // records the rectangle
        fishEyeSetMode(h, comb);
    }
    ~Bare() { fishEyeRealese(&h); }
    CFishCorrect* e() const { return static_cast<CFishCorrect*>(h); }
    CFishEyeCtrl* c() const { return e()->Control(); }
    ztFISHEYE_ATTR_S get() const
    {
        // A copy: changes to it reach the engine only through set(), which applies the store's
        // clamps.
        ztFISHEYE_ATTR_S a{};
        fishEyeGetParam(h, &a);
        return a;
    }
    void set(ztFISHEYE_ATTR_S a) { fishEyeSetParam(h, &a); }
    // Advances the engine by one frame without drawing. The default of 2.0 lies past the wait that
    // holds back a scan of the last addressed view (0.5 is held, 1.5 moves), so plain frame()
    // calls are not held by it.
    void frame(double dt = 2.0)
    {
        ztFISHEYE_ATTR_S a = get();
        e()->fishControlMove(&a, dt);
    }
    // The meaning of x depends on the kind: the speed for a PTZ request, a pixel column counted
    // from the left for a mouse request, and unused otherwise. Mouse y counts from the top, so
    // (300, 75) is sent as (0.75, 0.25). The request is zeroed, so its view field stays 0.
    bool req(int kind, int event, float x = 0, float y = 0, float delta = 1, bool start = false, float k = 0)
    {
        _FISH_CONTROL_REQ_S_ r{};
        r.kind = kind;
        if (kind == ZT_FISH_REQ_PTZ) {
            r.u.ptz.operation = event;
            r.u.ptz.speed = x;
            r.u.ptz.k = k;
            r.u.ptz.start = start;
        } else if (kind == ZT_FISH_REQ_MOUSE) {
            r.u.mouse.event = event;
            r.u.mouse.x = x / 400.0f;
            r.u.mouse.y = y / 300.0f;
            r.u.mouse.delta = delta;
        } else {
            r.u.event.event = event;
        }
        // The engine writes answers into the request, and they are lost here with the local r. A
        // test that reads them has to build its own request and call fishEyeUIControl directly.
        return fishEyeUIControl(h, r);
    }
};

} // namespace

TEST(FisheyeTable, ViewCountsKindsAndMounts)
{
    // Indexed by layout number, 0 to 40.
    const int want[41] = {1, 1, 1, 1, 1, 2, 4, 2, 4, 7, 9, 4, 9, 1, 1, 1, 1, 1, 4, 2, 4, 7, 9, 4, 9,
                          1, 1, 1, 4, 4, 9, 4, 9, 1, 1, 1, 4, 4, 9, 4, 9};
    for (int c = 0; c <= 40; ++c) {
        EXPECT_EQ(fishEyeGetChn(c), want[c]) << c;
        EXPECT_EQ(fishCombType2MountMode(uint32_t(c)), uint32_t(c <= 12 ? 0 : c <= 24 ? 1 : c <= 32 ? 2 : 3)) << c;
    }
    // 41 is the mode without a layout: it has no views, and its mount value lies one past the four
    // real mounts, 0 to 3.
    EXPECT_EQ(fishCombType2MountMode(41), 4u);
    EXPECT_EQ(fishEyeGetChn(41), 0);
    Bare b(9);
    // One row per layout, one column per model kind, holding how many views use it. Layout 9 has
    // six PTZ views and one 360 degree panorama, which add up to the 7 views expected above.
    const int8_t(*t)[FISH_MODEL_KINDS] = b.e()->ModelTable();
    EXPECT_EQ(t[9][0], 6);
    EXPECT_EQ(t[9][2], 1);
    EXPECT_EQ(t[27][1], 1);
    EXPECT_EQ(t[38][0], 8);
    EXPECT_EQ(t[38][1], 1);
}

TEST(FisheyeTable, DefaultsOfLayouts)
{
    {
        // The PTZ views come first and the overview last, at index 6. Rectangles are fractions
        // measured from the bottom left, so the panorama fills the lowest 0.34 and view 0 sits in
        // the top right cell.
        Bare b(9);
        ztFISHEYE_ATTR_S a = b.get();
        ASSERT_EQ(a.count, 7);
        EXPECT_EQ(a.views[6].kind, uint32_t(FISH_KIND_PANO_360));
        EXPECT_FLOAT_EQ(a.views[6].x, 0);
        EXPECT_FLOAT_EQ(a.views[6].h, 0.34f);
        EXPECT_FLOAT_EQ(a.views[6].w, 1);
        EXPECT_NEAR(a.views[0].x, 2.0 / 3, 1e-6);
        EXPECT_NEAR(a.views[0].y, 0.67, 1e-6);
        EXPECT_NEAR(a.views[0].w, 0.3353333, 1e-6);
        EXPECT_NEAR(a.views[0].h, 0.332, 1e-6);
        // Sixty degrees apart from -30, which spreads six views over the full circle. The values
        // are stored unwrapped: 210 stays 210 and does not become -150.
        const float pans[6] = {-30, 30, 90, 150, 210, 270};
        for (int i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(a.views[i].pan, pans[i]);
            EXPECT_FLOAT_EQ(a.views[i].tilt, 30);
            EXPECT_FLOAT_EQ(a.views[i].rot, 180);
        }
        EXPECT_EQ(a.hasPano, 1);
        EXPECT_EQ(a.panoIndex, 6);
        EXPECT_EQ(a.rangeProgram, 2u);
        EXPECT_EQ(a.panoKind, 2u);
    }
    {
        Bare b(28);
        ztFISHEYE_ATTR_S a = b.get();
        for (int h = 0; h < 4; ++h) {
            // On a wall mount the four views look along a ring 30 degrees off the axis, a quarter
            // turn apart. View 0 has r = -45 degrees, so its pan is about -21.2 and its tilt about
            // 21.2.
            const double r = (90.0 * h - 45) * 3.1415925 / 180;
            EXPECT_NEAR(a.views[h].pan, std::sin(r) * 30, 1e-4);
            EXPECT_NEAR(a.views[h].tilt, std::cos(r) * 30, 1e-4);
        }
        EXPECT_EQ(a.hasPano, 0);
        // Nine is beyond the last index, 8, of the largest layout, so hasPano has to be checked
        // before panoIndex is used to pick a view.
        EXPECT_EQ(a.panoIndex, 9);
        EXPECT_EQ(a.panoKind, 11u);
        // 2 x 2 from the bottom-left.
        EXPECT_FLOAT_EQ(a.views[1].x, 0.5f);
        EXPECT_FLOAT_EQ(a.views[1].y, 0);
        EXPECT_FLOAT_EQ(a.views[2].y, 0.5f);
    }
    // Ceiling layouts start at a rotation of 180 and desktop ones at 0; the cylinders (kind 3) add
    // 30 to that and use a wider projection box. In layout 12 the circle is view 8, behind its
    // eight PTZ views.
    struct Row {
        int comb;
        int view;
        uint32_t kind;
        float rot, l, t;
    } rows[] = {{2, 0, 3, 210, -1.5f, 1.4f}, {15, 0, 3, 30, -1.5f, 1.4f}, {16, 0, 2, 0, -1, 1},
                {3, 0, 2, 180, -1, 1},      {1, 0, 4, 180, -1, 1},       {12, 8, 5, 180, -1, 1}};
    for (const Row& r : rows) {
        Bare b(r.comb);
        const FISHEYE_VIEW_S& v = b.get().views[r.view];
        EXPECT_EQ(v.kind, r.kind) << r.comb;
        EXPECT_FLOAT_EQ(v.rot, r.rot) << r.comb;
        EXPECT_FLOAT_EQ(v.ortho.l, r.l) << r.comb;
        EXPECT_FLOAT_EQ(v.ortho.t, r.t) << r.comb;
        EXPECT_FLOAT_EQ(v.ortho.n, -10) << r.comb;
        EXPECT_FLOAT_EQ(v.ortho.f, 100) << r.comb;
    }
    Bare two(5);
    EXPECT_FLOAT_EQ(two.get().views[1].x, 0.5f); // side by side
    Bare stacked(7);
    EXPECT_FLOAT_EQ(stacked.get().views[1].y, 0.5f);
}

TEST(FisheyeTable, StoreClampsByKindAndMount)
{
    // What is stored, then what must come back. A ceiling PTZ view keeps its tilt within 1 to 55
    // and its zoom within 1 to 4. The tilt limit of the ceiling VR view depends on its zoom: 70
    // comes back as 55 at zoom 4 but as 30 at zoom 1. The circle's pan and tilt are shifts, which
    // end at the rectangle's width and height at zoom 2.
    struct Row {
        const char* what;
        int comb, view;
        float pan, tilt, zoom;
        float want_pan, want_tilt, want_zoom;
    } rows[] = {
        {"ceiling PTZ tilt", 6, 0, 10, 70, 9, 10, 55, 4},
        {"ceiling PTZ low tilt", 6, 0, 10, -5, 0.5f, 10, 1, 1},
        {"wall PTZ onto the disk", 28, 0, 60, 0, 1, 55, 0, 1},
        {"wall panorama fixed", 27, 0, 30, 20, 3, 0, 0, 1},
        {"360 alone keeps pan", 3, 0, 30, 20, 3, 30, 0, 1},
        {"360 under PTZ views", 7, 1, 30, 20, 3, 0, 0, 1},
        {"cylinder tilt", 2, 0, 5, -70, 0, 5, -40, 1},
        {"VR ceiling zoom 4", 1, 0, 0, 70, 4, 0, 55, 4},
        {"VR ceiling zoom 1", 1, 0, 0, 70, 1, 0, 30, 1},
        {"VR desktop", 14, 0, 0, 20, 1, 0, 0, 1},
        {"circle shift", 0, 0, 900, -900, 2, 400, -300, 2},
    };
    for (const Row& r : rows) {
        Bare b(r.comb);
        ztFISHEYE_ATTR_S a = b.get();
        a.views[r.view].pan = r.pan;
        a.views[r.view].tilt = r.tilt;
        a.views[r.view].zoom = r.zoom;
        b.set(a);
        const FISHEYE_VIEW_S& v = b.get().views[r.view];
        EXPECT_NEAR(v.pan, r.want_pan, 1e-3) << r.what;
        EXPECT_NEAR(v.tilt, r.want_tilt, 1e-3) << r.what;
        EXPECT_NEAR(v.zoom, r.want_zoom, 1e-3) << r.what;
    }
    // A set of another layout, mount or view count changes nothing.
    Bare b(6);
    ztFISHEYE_ATTR_S a = b.get();
    // The new pan travels with both refused sets, so finding it unchanged afterwards shows that
    // nothing was stored from them. The same struct is then accepted with its own comb and count.
    a.views[0].pan = 77;
    ztFISHEYE_ATTR_S other = a;
    other.comb = 7;
    EXPECT_EQ(b.e()->fishSetParam(&other), 0);
    other = a;
    other.count = 3;
    EXPECT_EQ(b.e()->fishSetParam(&other), 0);
    EXPECT_NE(b.get().views[0].pan, 77);
    EXPECT_EQ(b.e()->fishSetParam(&a), 1);
    EXPECT_EQ(b.get().views[0].pan, 77);
}

TEST(FisheyeTable, WhichSwitchesArmATransitionAndLayoutsRemember)
{
    // The armed rows go between single-view layouts of one mount. Another mount (0 to 13), several
    // views (5 to 6) or the same layout again (3 to 3) arms nothing, and neither does the step
    // from the 360 to the 180 degree panorama (3 to 4).
    struct Row {
        int from, to;
        bool armed;
    } rows[] = {{0, 3, true}, {3, 4, false}, {0, 13, false}, {1, 2, true}, {3, 3, false}, {5, 6, false}, {26, 27, true}};
    for (const Row& r : rows) {
        Bare b(r.from);
        fishEyeSetMode(b.h, r.to);
        EXPECT_EQ(b.get().transition.active, r.armed ? 1 : 0) << r.from << " -> " << r.to;
        if (r.armed) {
            EXPECT_EQ(b.get().transition.noCull, 1);
            EXPECT_FLOAT_EQ(b.get().transition.to.zoom, 1);
        }
    }
    // Each layout keeps its own parameters: the pan set in layout 6 must survive a visit to layout
    // 9.
    Bare b(6);
    ztFISHEYE_ATTR_S a = b.get();
    a.views[2].pan = 33;
    b.set(a);
    fishEyeSetMode(b.h, 9);
    fishEyeSetMode(b.h, 6);
    EXPECT_FLOAT_EQ(b.get().views[2].pan, 33);
    fishEyeSetMode(b.h, 57); // no such layout: the current one stays
    EXPECT_EQ(b.get().comb, 6u);
}

TEST(FisheyeTable, Meshes)
{
    // A grid of 101 x 101 vertices with six floats each: the position first, then at offsets 3 and
    // 4 the angle from the axis and the angle around it. Vertex (row, column) starts at float (row
    // * 101 + column) * 6.
    std::vector<float> circle = fishModNormal();
    ASSERT_EQ(circle.size(), size_t(101 * 101 * 6));
    // Row 100 is 75 degrees from the axis: its rim lands on radius 1.
    const float* rim = &circle[(100 * 101 + 50) * 6];
    EXPECT_NEAR(std::hypot(rim[0], rim[1]), 1.0, 1e-3);
    EXPECT_NEAR(rim[3], 75 * 3.1415925 / 180, 1e-5);
    EXPECT_NEAR(circle[4], -3.1415925, 1e-5); // beta of column 0
    std::vector<float> outline = fishModSphereRE();
    const float* corner = &outline[0];
    EXPECT_FLOAT_EQ(corner[0], -0.5f);
    EXPECT_NEAR(std::sqrt(corner[3] * corner[3] + corner[4] * corner[4] + corner[5] * corner[5]), 1.0, 1e-6);
    // The last three floats are a unit direction. For a corner half a unit off the axis both ways
    // at depth 1, the squared length is 0.25 + 0.25 + 1 = 1.5, which gives z = 1 / sqrt(1.5).
    EXPECT_NEAR(corner[5], 1 / std::sqrt(1.5), 1e-6);
    std::vector<uint16_t> grid = fishModIndexBuffer();
    // 100 x 100 cells, two triangles each, six indices per cell. The highest vertex number is
    // 10200, which fits the 16-bit index type.
    ASSERT_EQ(grid.size(), 60000u);
    EXPECT_EQ(grid[0], 0);
    EXPECT_EQ(grid[1], 101);
    EXPECT_EQ(grid[2], 102);
    EXPECT_EQ(grid[5], 1);
    EXPECT_EQ(grid[59999], 99 * 101 + 99 + 1);
    std::vector<uint16_t> rings = fishModIndexBufferRange();
    // Indices take two bytes, so byte offset 4800 is element 2400 and 14400 is element 7200. The
    // second index of a band is the first vertex of the row with the band's number: 2 * 101 = 202,
    // 8 * 101 = 808.
    ASSERT_EQ(rings.size(), 9600u);
    EXPECT_EQ(rings[1], 101); // band 1: rows 0..1
    EXPECT_EQ(rings[2400 + 1], 202); // band 2 at byte 4800
    EXPECT_EQ(rings[7200 + 1], 808); // band 8 at byte 14400
    for (uint16_t i : rings)
        EXPECT_LT(i, 101 * 101);
    EXPECT_EQ(fishModRectRE().size(), 24u);
}

TEST(FisheyeTable, PtzButtonsStepPerFrameAndScansBounce)
{
    Bare b(6);
    // The request only starts the movement; the frames carry it out until the same operation
    // arrives with start false. The extra frame after the release proves that it has stopped.
    b.req(ZT_FISH_REQ_PTZ, ZT_FISH_PTZ_LEFT, 1.0f, 0, 1, true);
    const float pan0 = b.get().views[0].pan;
    for (int i = 0; i < 10; ++i)
        b.frame();
    EXPECT_NEAR(b.get().views[0].pan, pan0 - 1.0f, 1e-4); // 0.1 per frame
    b.req(ZT_FISH_REQ_PTZ, ZT_FISH_PTZ_LEFT, 1.0f, 0, 1, false);
    b.frame();
    EXPECT_NEAR(b.get().views[0].pan, pan0 - 1.0f, 1e-4);

    // Three frames reach 2.5; the next five run into the zoom limit of 4 and stay there.
    b.req(ZT_FISH_REQ_PTZ, ZT_FISH_PTZ_ZOOM_IN, 0.1f, 0, 1, true, 1.0f);
    for (int i = 0; i < 3; ++i)
        b.frame();
    EXPECT_FLOAT_EQ(b.get().views[0].zoom, 2.5f);
    for (int i = 0; i < 5; ++i)
        b.frame();
    EXPECT_FLOAT_EQ(b.get().views[0].zoom, 4.0f);
    b.req(ZT_FISH_REQ_PTZ, ZT_FISH_PTZ_ZOOM_IN, 0.1f, 0, 1, false);

    // A scan on wall mount bounces at +-55 and turns the speed round.
    Bare w(28);
    w.req(ZT_FISH_REQ_PTZ, ZT_FISH_PTZ_SCAN, 1.0f, 0, 1, true);
    w.frame();
    // cruiseView holds the view number plus one, so that 0 can mean no scan: 1 stands for view 0,
    // and the 2 set below for view 1.
    EXPECT_EQ(w.get().move.cruiseView, 1);
    w.req(ZT_FISH_REQ_PTZ, ZT_FISH_PTZ_SCAN, 1.0f, 0, 1, false); // released: the scan ends
    EXPECT_EQ(w.get().move.cruiseView, 0);
    ztFISHEYE_ATTR_S a = w.get();
    a.move.cruiseView = 2; // a scan of view 1, which no request addressed
    a.move.speed = 5;
    a.views[1].pan = 50;
    a.views[1].tilt = 0;
    w.set(a);
    float top = -100;
    for (int i = 0; i < 6; ++i) {
        w.frame(0.1);
        // The highest pan is tracked after every frame because an overshoot past the limit would
        // no longer show once the scan has turned back.
        top = std::max(top, w.get().views[1].pan);
    }
    EXPECT_LE(top, 55.0f);
    EXPECT_LT(w.get().move.speed, 0);
    EXPECT_LT(w.get().views[1].pan, 50.0f);
    // A scan of the view of the last request waits a second after a press.
    Bare c(6);
    a = c.get();
    a.move.cruiseView = 1;
    a.move.speed = 1;
    c.set(a);
    const float p0 = c.get().views[0].pan;
    c.frame(0.5);
    EXPECT_FLOAT_EQ(c.get().views[0].pan, p0);
    c.frame(1.5);
    // The step equals the speed, 1, not the 1.5 passed as the frame time.
    EXPECT_FLOAT_EQ(c.get().views[0].pan, p0 + 1);
}

TEST(FisheyeTable, WheelPressDoubleClickAndEvents)
{
    Bare b(6);
    // Press in view 3 (top right), wheel.
    EXPECT_TRUE(b.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_DOWN, 300, 75));
    // Mouse rows count from the top and view rectangles from the bottom: y = 75 of 300 is 0.75 up,
    // in the upper row, and x = 300 of 400 is in the right column.
    EXPECT_EQ(b.c()->Selected(), 3u);
    EXPECT_EQ(b.get().highlight, 3);
    EXPECT_EQ(b.get().overlay, 1);
    b.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_UP, 300, 75);
    ztFISHEYE_ATTR_S a = b.get();
    // Close enough to the limit that the wheel step must be cut off at 4.
    a.views[3].zoom = 3.6f;
    b.set(a);
    b.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_WHEEL, 300, 75, 1.25f);
    EXPECT_FLOAT_EQ(b.get().views[3].zoom, 4.0f);
    // Double click enlarges view 3; a second one anywhere returns.
    b.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_DBLCLICK, 300, 75);
    EXPECT_EQ(b.get().views[3].full, 1);
    // This point lies in view 0's cell, yet it only closes the enlarged view: the query below
    // still reports view 3 as current.
    b.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_DBLCLICK, 10, 290);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.get().views[i].full, 0);
    // Events answer false; the current-view query still answers.
    _FISH_CONTROL_REQ_S_ q{};
    q.kind = ZT_FISH_REQ_EVENT;
    q.u.event.event = ZT_FISH_EVENT_CURRENT_VIEW;
    // False does not mean that an event was ignored: this one fills in viewOut and the width, and
    // the snapshot below is recorded as well.
    EXPECT_FALSE(fishEyeUIControl(b.h, q));
    EXPECT_EQ(q.u.event.viewOut, 3);
    EXPECT_EQ(q.width, 400);
    q = {};
    q.kind = ZT_FISH_REQ_EVENT;
    q.view = 2;
    q.u.event.event = ZT_FISH_EVENT_SNAPSHOT;
    std::strcpy(q.u.event.path, "/tmp/x.jpg");
    EXPECT_FALSE(fishEyeUIControl(b.h, q));
    // A snapshot request is only noted in the slot of its view, together with the path.
    EXPECT_EQ(b.get().snaps[2].requested, 1);
    EXPECT_STREQ(b.get().snaps[2].path, "/tmp/x.jpg");
    EXPECT_FALSE(b.req(7, 0));
    EXPECT_FALSE(b.req(ZT_FISH_REQ_MOUSE, 9));
    _FISH_CONTROL_REQ_S_ none{};
    EXPECT_FALSE(fishEyeUIControl(nullptr, none));
    EXPECT_FALSE(fishEyeSetMode(nullptr, 3));
}

TEST(FisheyeTable, PressOnTheOverviewFindsThePtzViewByItsFieldOfView)
{
    // Layout 8: three PTZ views over a 360 degree panorama (view 3, the
    // bottom-right quarter). Press where view 1's centre direction lands.
    Bare b(8);
    ztFISHEYE_ATTR_S a = b.get();
    const FISHEYE_VIEW_S& o = a.views[3];
    // The view's centre direction is the z axis turned by its tilt and pan; the press position is
    // then worked out backwards from it.
    Matrix4f r;
    r.InitRotateTransform(0, a.views[1].tilt, a.views[1].pan);
    Vector4f d = r * Vector4f{0, 0, 1, 1};
    // Where the field-of-view test looks for that direction on the panorama.
    float az = std::atan2(d.y, d.x); // a = -pi u + 3 pi / 2
    float u = (3.0f * 3.1415925f / 2.0f - az) / 3.1415925f;
    // atan2 gives -pi to pi, so u starts between 0.5 and 2.5; taking off one full turn, 2, brings
    // it into the panorama's range of -1 to 1.
    while (u > 1)
        u -= 2;
    float q = std::sin(std::acos(d.z));
    float xn = o.x + (u + 1) / 2 * o.w, yn = o.y + q * o.h;
    b.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_DOWN, xn * 400, (1 - yn) * 300);
    // Selected() is the view under the pointer, here the panorama, while DragView() is the PTZ
    // view that the press picked through it. The highlight follows the latter.
    EXPECT_EQ(b.c()->Selected(), 3u);
    EXPECT_EQ(b.c()->DragView(), 1u);
    EXPECT_EQ(b.get().highlight, 1);
    // Dragging on the panorama turns view 1 by the panorama's rule.
    const float pan = b.get().views[1].pan;
    b.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_MOVE, xn * 400 + 10, (1 - yn) * 300);
    // The panorama's width stands for 360 degrees: at half of 400 pixels, 10 pixels turn the view
    // by 18 degrees.
    EXPECT_NEAR(b.get().views[1].pan, pan - 360.0f * 10 / (400 * o.w), 1e-3);
    b.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_UP, xn * 400 + 10, (1 - yn) * 300);

    // Nine views: the markers' test at the direction's own formula.
    Bare n(12); // fisheye circle + 8 PTZ, ceiling
    // This overwrites the struct that o refers into, so o no longer describes layout 8 from here
    // on.
    a = n.get();
    const FISHEYE_VIEW_S& c = a.views[8];
    r.InitRotateTransform(0, -a.views[2].tilt, 180 - a.views[2].pan);
    d = r * Vector4f{0, 0, 1, 1};
    xn = c.x + (d.x + 1) / 2 * c.w;
    // The direction's x and y run from -1 to 1 across the circle's rectangle, with y flipped.
    yn = c.y + (-d.y + 1) / 2 * c.h;
    n.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_DOWN, xn * 400, (1 - yn) * 300);
    EXPECT_EQ(n.c()->DragView(), 2u);
}

TEST(FisheyeTable, VrDoubleClickTargetAndFlingInertia)
{
    Bare b(1);
    b.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_DBLCLICK, 300, 75);
    ztFISHEYE_ATTR_S a = b.get();
    EXPECT_EQ(a.transition.active, 1);
    EXPECT_EQ(a.transition.noCull, 0);
    // In the single VR view a double click starts a zoom transition and does not set the full
    // flag.
    EXPECT_EQ(a.views[0].full, 0);
    // Centred coordinates with y upwards: the click gives u = w = 0.5. The target tilt is
    // sqrt(0.5) * 55, about 38.9, and the pan is -45, cut to whole degrees.
    const float u = 2 * 300 / 400.0f - 1, w = 2 * (1 - 75 / 300.0f) - 1;
    EXPECT_FLOAT_EQ(a.transition.to.zoom, 4);
    EXPECT_NEAR(a.transition.to.tilt, std::sqrt(u * u + w * w) * 55, 1e-3);
    EXPECT_FLOAT_EQ(a.transition.to.pan, float(int(std::atan2(u, w) / -3.1415925f * 180) % 360));

    // A fling of 20 pixels keeps turning for 100 steps: 99 degrees in all.
    Bare f(6);
    f.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_DOWN, 100, 225);
    const float pan0 = f.get().views[0].pan;
    f.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_MOVE, 120, 225);
    EXPECT_NEAR(f.get().views[0].pan, pan0 + 4, 1e-4);
    f.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_UP, 120, 225);
    EXPECT_TRUE(f.c()->InertiaArmed());
    // The inertia runs on its own thread, not through frame(), so the test polls it. The deadline
    // keeps a fling that never ends from hanging the test, and the check after the loop then
    // fails.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (f.c()->InertiaArmed() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(f.c()->InertiaArmed());
    EXPECT_NEAR(f.get().views[0].pan, pan0 + 4 + 99, 0.05);
    // A short drag arms nothing.
    f.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_DOWN, 100, 225);
    f.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_MOVE, 101.5f, 225);
    f.req(ZT_FISH_REQ_MOUSE, ZT_FISH_MOUSE_UP, 101.5f, 225);
    EXPECT_FALSE(f.c()->InertiaArmed());
    // The thread stays alive between flings, with nothing armed.
    EXPECT_TRUE(f.c()->ThreadRunning());
}
