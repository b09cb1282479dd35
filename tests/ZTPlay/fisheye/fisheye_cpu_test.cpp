// The CPU dewarping (fishEyeCorrectPlanes) against the GL path on the same
// grid picture: layouts of all four mounts, overlays, the table rebuilt only
// when a view changes, odd and tiny sizes, planes cut to their exact size so
// ASan sees any read past a picture's edge.
#include "fisheye_fixture.h"

#include <libyuv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "Video/fisheye/fish_raster.h"

using namespace fish_test;

namespace {

// The picture's planes, each in a buffer of exactly its size (no padding),
// with an optional wider pitch.
struct TightPlanes {
    std::vector<uint8_t> y, u, v;
    ztFISH_PLANES_S planes{};
    TightPlanes(const Planes& p, int extra = 0)
    {
        const int cw = (p.width + 1) / 2, ch = (p.height + 1) / 2;
        const int py = p.width + extra, pc = cw + extra;
        y.assign(size_t(py) * size_t(p.height - 1) + size_t(p.width), 0);
        u.assign(size_t(pc) * size_t(ch - 1) + size_t(cw), 0);
        v.assign(u.size(), 0);
        for (int r = 0; r < p.height; ++r)
            std::memcpy(&y[size_t(r) * size_t(py)], p.y() + size_t(r) * size_t(p.width), size_t(p.width));
        for (int r = 0; r < ch; ++r) {
            std::memcpy(&u[size_t(r) * size_t(pc)], p.u() + size_t(r) * size_t(cw), size_t(cw));
            std::memcpy(&v[size_t(r) * size_t(pc)], p.v() + size_t(r) * size_t(cw), size_t(cw));
        }
        planes.data[0] = y.data();
        planes.data[1] = u.data();
        planes.data[2] = v.data();
        planes.pitch[0] = py;
        planes.pitch[1] = planes.pitch[2] = pc;
        planes.width = p.width;
        planes.height = p.height;
    }
};

// A view's output planes (4:4:4), exactly sized, and their colours as RGBA rows.
struct OutPlanes {
    int w, h, cw, ch;
    std::vector<uint8_t> y, u, v;
    ztFISH_PLANES_S planes{};
    OutPlanes(int width, int height) : w(width), h(height), cw(width), ch(height)
    {
        y.assign(size_t(w) * size_t(h), 0x55);
        u.assign(size_t(cw) * size_t(ch), 0x55);
        v.assign(u.size(), 0x55);
        planes.data[0] = y.data();
        planes.data[1] = u.data();
        planes.data[2] = v.data();
        planes.pitch[0] = w;
        planes.pitch[1] = planes.pitch[2] = cw;
        planes.width = w;
        planes.height = h;
    }
    std::vector<uint8_t> rgba() const
    {
        std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
        libyuv::I444ToABGR(y.data(), w, u.data(), cw, v.data(), cw, out.data(), w * 4, w, h);
        return out;
    }
};

// An engine that dewarps on the CPU only (no GL context used).
class CpuEngine {
public:
    explicit CpuEngine(int comb)
    {
        h_ = fishEyeCreate();
        ztFISH_INTRIC_PARA_S para{1.0f, 1.0f, 1.0f, 0.0f, 0};
        fishEyeInitPlanes(h_, &para, 41);
        fishEyeSetMode(h_, comb);
    }
    ~CpuEngine() { fishEyeRealese(&h_); }
    void* handle() const { return h_; }
    CFishCorrect* engine() const { return static_cast<CFishCorrect*>(h_); }
    ztFISHEYE_ATTR_S param() const
    {
        ztFISHEYE_ATTR_S a{};
        fishEyeGetParam(h_, &a);
        return a;
    }
    void set(ztFISHEYE_ATTR_S a) { fishEyeSetParam(h_, &a); }
    bool draw(const TightPlanes& in, OutPlanes& out) { return fishEyeCorrectPlanes(h_, &in.planes, &out.planes); }

private:
    void* h_ = nullptr;
};

struct Difference {
    double mean = 0;
    double far = 0; // share of pixels off by more than 40 in a channel
};

Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Difference d;
    if (a.size() != b.size() || a.empty())
        return {255, 1};
    long sum = 0, far = 0;
    const size_t n = a.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c])));
        sum += worst;
        far += worst > 40;
    }
    d.mean = double(sum) / double(n);
    d.far = double(far) / double(n);
    return d;
}

int lit(const std::vector<uint8_t>& rgba)
{
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        n += std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) > 24;
    return n;
}

struct Layout {
    int comb;
    float pan, tilt, zoom; // applied to view 0 when zoom > 0
};

} // namespace

// Every single-view and several multi-view layouts of the four mountings,
// default and turned: the CPU frame is the GL frame but for the one-pixel
// seams of the rasterisers and the chroma of half-size planes.
TEST(FisheyeCpu, EveryMountingMatchesTheGlPath)
{
    Clock clock;
    const int W = 360, H = 240;
    Planes p = fisheye_planes(480);
    ASSERT_EQ(p.yuv.size(), size_t(480 * 480 * 3 / 2));
    TightPlanes in(p);
    GlTarget t(W, H);
    ASSERT_TRUE(t.ok());
    t.upload(p);
    const std::vector<Layout> layouts = {
        {0, 40, -30, 1.5f}, {1, 40, 20, 0}, {2, 15, -20, 0}, {2, 0, -40, 0}, {3, 30, 0, 0}, {4, 0, 0, 0},
        {5, 0, 0, 0},       {6, 0, 0, 0},   {9, 0, 0, 0},    {10, 0, 0, 0},  {12, 0, 0, 0}, {13, 0, 0, 0},
        {14, 0, -15, 2},    {15, 0, 0, 0},  {16, 0, 0, 0},   {17, -20, 0, 0}, {18, 0, 0, 0}, {20, 0, 0, 0},
        {22, 0, 0, 0},      {25, 0, 0, 0},  {26, 10, 10, 0}, {27, 0, 0, 0},  {28, -40, 20, 0}, {30, 0, 0, 0},
        {31, 0, 0, 0},      {33, 0, 0, 0},  {34, 5, 5, 0},   {35, 0, 0, 0},  {36, 0, 0, 0},  {38, 0, 0, 0},
        {40, 0, 0, 0},
    };
    std::vector<std::string> dirs;
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.comb);
        Engine gl(t, l.comb);
        CpuEngine cpu(l.comb);
        OutPlanes out(W, H);
        gl.draw(); // the render rectangle the clamps use
        ASSERT_TRUE(cpu.draw(in, out));
        if (l.zoom != 0 || l.pan != 0 || l.tilt != 0) {
            ztFISHEYE_ATTR_S a = gl.param();
            a.views[0].pan = l.pan;
            a.views[0].tilt = l.tilt;
            if (l.zoom > 0)
                a.views[0].zoom = l.zoom;
            gl.set(a);
            ztFISHEYE_ATTR_S b = cpu.param();
            b.views[0] = gl.param().views[0];
            cpu.set(b);
        }
        const std::vector<uint8_t> want = gl.draw();
        ASSERT_TRUE(cpu.draw(in, out));
        const std::vector<uint8_t> got = out.rgba();
        const Difference d = compare(want, got);
        std::printf("layout %d: mean %.3f far %.4f\n", l.comb, d.mean, d.far);
        dirs.push_back(dump_case("cpu_" + std::to_string(l.comb) + "_" + std::to_string(dirs.size()), p, cpu.param(), W, H, got));
        EXPECT_LT(d.mean, 4.0);
        EXPECT_LT(d.far, 0.02);
        EXPECT_GT(lit(got), W * H / 8) << "a picture, not black";
        EXPECT_NEAR(double(lit(got)), double(lit(want)), W * H * 0.02);
    }
    std::string report;
    EXPECT_TRUE(reference_agrees(dirs, report)) << report;
    std::printf("%s", report.c_str());
}

// The outlines and the frame of a highlighted view are drawn on the CPU as
// on GL, and go with the overlay after 11 quiet seconds.
TEST(FisheyeCpu, OverlaysMatchTheGlPathAndGoWhenQuiet)
{
    Clock clock;
    const int W = 360, H = 240;
    Planes p = fisheye_planes(480);
    TightPlanes in(p);
    GlTarget t(W, H);
    ASSERT_TRUE(t.ok());
    t.upload(p);
    for (int comb : {8, 10, 29, 11}) {
        SCOPED_TRACE(comb);
        Engine gl(t, comb);
        CpuEngine cpu(comb);
        OutPlanes out(W, H);
        const std::vector<uint8_t> plain_gl = gl.draw();
        ASSERT_TRUE(cpu.draw(in, out));
        const std::vector<uint8_t> plain = out.rgba();
        ztFISHEYE_ATTR_S a = gl.param();
        a.overlay = 1;
        a.highlight = 0;
        fish_now(&a.lastActivity);
        gl.set(a);
        ztFISHEYE_ATTR_S b = cpu.param();
        b.overlay = 1;
        b.highlight = 0;
        b.lastActivity = a.lastActivity;
        cpu.set(b);
        const std::vector<uint8_t> want = gl.draw();
        ASSERT_TRUE(cpu.draw(in, out));
        const std::vector<uint8_t> got = out.rgba();
        EXPECT_NE(got, plain) << "outlines drawn";
        const Difference d = compare(want, got);
        EXPECT_LT(d.mean, 4.0);
        EXPECT_LT(d.far, 0.02);
        // Pixels of each PTZ view's colour that the plain frame lacks.
        for (int j = 0; j < a.count; ++j) {
            if (a.views[j].kind != FISH_KIND_PTZ)
                continue;
            auto coloured = [&](const std::vector<uint8_t>& f, const std::vector<uint8_t>& base) {
                int n = 0;
                for (int i = 0; i < W * H; ++i) {
                    Rgb c{f[size_t(i) * 4], f[size_t(i) * 4 + 1], f[size_t(i) * 4 + 2]};
                    Rgb o{base[size_t(i) * 4], base[size_t(i) * 4 + 1], base[size_t(i) * 4 + 2]};
                    auto near = [&](Rgb x) {
                        return std::abs(x.r - int(g_vColor[j][0] * 255)) < 24 &&
                               std::abs(x.g - int(g_vColor[j][1] * 255)) < 24 &&
                               std::abs(x.b - int(g_vColor[j][2] * 255)) < 24;
                    };
                    n += near(c) && !near(o);
                }
                return n;
            };
            const int g = coloured(want, plain_gl), c = coloured(got, plain);
            EXPECT_GT(c, 10) << "view " << j;
            EXPECT_NEAR(double(c), double(g), std::max(20.0, g * 0.5)) << "view " << j;
        }
        Clock::advance(11.0);
        ASSERT_TRUE(cpu.draw(in, out));
        EXPECT_EQ(out.rgba(), plain);
    }
}

// The table is built once for a view and kept across pictures; a drag that
// turns the view, a new view size, a new picture size or a layout switch
// builds it again, and the picture follows.
TEST(FisheyeCpu, TheTableIsRebuiltOnlyWhenTheViewChanges)
{
    Clock clock;
    const int W = 320, H = 180;
    Planes p = fisheye_planes(480);
    TightPlanes in(p);
    CpuEngine cpu(3);
    OutPlanes out(W, H);
    ASSERT_TRUE(cpu.draw(in, out));
    ASSERT_TRUE(cpu.draw(in, out));
    const std::vector<uint8_t> first = out.rgba();
    EXPECT_EQ(cpu.engine()->TableBuilds(), 1);
    // Another picture of the same size: the same table, other pixels.
    TightPlanes darker(p);
    for (uint8_t& b : darker.y)
        b = uint8_t(b / 2);
    ASSERT_TRUE(cpu.draw(darker, out));
    EXPECT_EQ(cpu.engine()->TableBuilds(), 1);
    EXPECT_NE(out.rgba(), first);
    // A drag across the panorama turns it.
    _FISH_CONTROL_REQ_S_ r = mouse_request(ZT_FISH_MOUSE_DOWN, 100, 90, W, H);
    EXPECT_TRUE(fishEyeUIControl(cpu.handle(), r));
    r = mouse_request(ZT_FISH_MOUSE_MOVE, 140, 90, W, H);
    EXPECT_TRUE(fishEyeUIControl(cpu.handle(), r));
    // A last small step: the release arms no inertia.
    r = mouse_request(ZT_FISH_MOUSE_MOVE, 141, 90, W, H);
    EXPECT_TRUE(fishEyeUIControl(cpu.handle(), r));
    r = mouse_request(ZT_FISH_MOUSE_UP, 141, 90, W, H);
    EXPECT_TRUE(fishEyeUIControl(cpu.handle(), r));
    ASSERT_TRUE(cpu.draw(in, out));
    const int after_drag = cpu.engine()->TableBuilds();
    EXPECT_GE(after_drag, 2);
    EXPECT_NE(out.rgba(), first) << "the panorama turned";
    ASSERT_TRUE(cpu.draw(in, out));
    EXPECT_EQ(cpu.engine()->TableBuilds(), after_drag) << "a still view keeps its table";
    // A PTZ button held moves the view every frame: a table per frame.
    CpuEngine ptz(6);
    OutPlanes o2(W, H);
    ASSERT_TRUE(ptz.draw(in, o2));
    _FISH_CONTROL_REQ_S_ move{};
    move.kind = ZT_FISH_REQ_PTZ;
    move.u.ptz.operation = ZT_FISH_PTZ_RIGHT;
    move.u.ptz.speed = 1.0f;
    move.u.ptz.start = true;
    EXPECT_TRUE(fishEyeUIControl(ptz.handle(), move));
    const int before = ptz.engine()->TableBuilds();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ptz.draw(in, o2));
    EXPECT_EQ(ptz.engine()->TableBuilds(), before + 3);
    move.u.ptz.start = false;
    EXPECT_TRUE(fishEyeUIControl(ptz.handle(), move));
    ASSERT_TRUE(ptz.draw(in, o2));
    const int stopped = ptz.engine()->TableBuilds();
    ASSERT_TRUE(ptz.draw(in, o2));
    EXPECT_EQ(ptz.engine()->TableBuilds(), stopped);
    // A new view size, then a layout switch.
    OutPlanes small(160, 90);
    ASSERT_TRUE(cpu.draw(in, small));
    EXPECT_EQ(cpu.engine()->TableBuilds(), after_drag + 1);
    fishEyeSetMode(cpu.handle(), 10);
    ASSERT_TRUE(cpu.draw(in, small));
    EXPECT_EQ(cpu.engine()->TableBuilds(), after_drag + 2);
    // No layout: nothing drawn, the host shows the plain picture.
    fishEyeSetMode(cpu.handle(), 41);
    EXPECT_FALSE(cpu.draw(in, small));
}

// Odd picture and view sizes, a wider pitch, one-pixel views and pictures:
// the planes are cut to their exact size, so a read past an edge is an ASan
// report; odd sizes still match the GL path.
TEST(FisheyeCpu, OddAndTinySizesStayInsideThePlanes)
{
    Clock clock;
    Planes big = fisheye_planes(480);
    // An odd picture: 479 x 477 cut from the 480 pattern, chroma of its own.
    Planes odd;
    odd.width = 479;
    odd.height = 477;
    const int ocw = 240, och = 239;
    odd.yuv.resize(size_t(479) * 477 + size_t(2) * ocw * och);
    for (int r = 0; r < 477; ++r)
        std::memcpy(&odd.yuv[size_t(r) * 479], big.y() + size_t(r) * 480, 479);
    for (int r = 0; r < och; ++r) {
        std::memcpy(&odd.yuv[size_t(479) * 477 + size_t(r) * ocw], big.u() + size_t(r) * 240, ocw);
        std::memcpy(&odd.yuv[size_t(479) * 477 + size_t(ocw) * och + size_t(r) * ocw], big.v() + size_t(r) * 240, ocw);
    }
    GlTarget t(361, 239);
    ASSERT_TRUE(t.ok());
    t.upload(odd);
    for (int extra : {0, 13}) {
        TightPlanes in(odd, extra);
        for (int comb : {0, 3, 10, 27}) {
            SCOPED_TRACE(comb);
            Engine gl(t, comb);
            CpuEngine cpu(comb);
            OutPlanes out(361, 239);
            gl.draw();
            const std::vector<uint8_t> want = gl.draw();
            ASSERT_TRUE(cpu.draw(in, out));
            ASSERT_TRUE(cpu.draw(in, out));
            const Difference d = compare(want, out.rgba());
            EXPECT_LT(d.mean, 4.0);
            EXPECT_LT(d.far, 0.02);
        }
    }
    // Tiny pictures and views: every layout kind, nothing read or written
    // outside the planes.
    for (int pw : {1, 2, 3}) {
        for (int ph : {1, 2, 5}) {
            Planes tiny;
            tiny.width = pw;
            tiny.height = ph;
            tiny.yuv.assign(size_t(pw) * ph + size_t(2) * ((pw + 1) / 2) * ((ph + 1) / 2), 200);
            TightPlanes in(tiny);
            for (int comb : {0, 1, 2, 3, 4, 10, 12, 26, 30}) {
                CpuEngine cpu(comb);
                for (int vw : {1, 2, 7}) {
                    OutPlanes out(vw, vw == 7 ? 3 : vw);
                    EXPECT_TRUE(cpu.draw(in, out)) << pw << "x" << ph << " layout " << comb << " view " << vw;
                }
            }
        }
    }
    // A wrong size is refused, not read past.
    TightPlanes in(big);
    CpuEngine cpu(3);
    OutPlanes out(64, 36);
    ASSERT_TRUE(cpu.draw(in, out));
    OutPlanes wrong(64, 36);
    wrong.planes.pitch[0] = 10; // shorter than a row
    EXPECT_FALSE(cpu.draw(in, wrong));
    ztFISH_PLANES_S missing = in.planes;
    missing.data[1] = nullptr;
    EXPECT_FALSE(fishEyeCorrectPlanes(cpu.handle(), &missing, &out.planes));
}

// Saturated chroma (a lossy decode overshoots past the pattern's levels)
// keeps its range: the CPU colours are the GL colours at the extremes.
TEST(FisheyeCpu, SaturatedColoursKeepTheirRange)
{
    Clock clock;
    const int S = 64, W = 96, H = 64;
    GlTarget t(W, H);
    ASSERT_TRUE(t.ok());
    const int levels[][3] = {{41, 255, 110}, {81, 90, 255}, {210, 16, 146}, {0, 0, 0}, {255, 255, 255}, {128, 0, 255}};
    for (const auto& l : levels) {
        SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << "," << l[2]);
        Planes p;
        p.width = p.height = S;
        p.yuv.assign(size_t(S) * S, uint8_t(l[0]));
        p.yuv.insert(p.yuv.end(), size_t(S / 2) * (S / 2), uint8_t(l[1]));
        p.yuv.insert(p.yuv.end(), size_t(S / 2) * (S / 2), uint8_t(l[2]));
        t.upload(p);
        TightPlanes in(p);
        Engine gl(t, 3);
        CpuEngine cpu(3);
        OutPlanes out(W, H);
        const std::vector<uint8_t> want = gl.draw();
        ASSERT_TRUE(cpu.draw(in, out));
        const std::vector<uint8_t> got = out.rgba();
        const Rgb a = at(want, W, W / 2, H / 2), b = at(got, W, W / 2, H / 2);
        EXPECT_NEAR(a.r, b.r, 4);
        EXPECT_NEAR(a.g, b.g, 4);
        EXPECT_NEAR(a.b, b.b, 4);
    }
}

namespace {

// A plane whose first byte follows an inaccessible page and whose last byte
// is followed by one: the vector remap's gathers are not seen by ASan, a
// read outside the plane faults here.
struct GuardedPlane {
    uint8_t* base = nullptr;
    size_t span = 0;
    uint8_t* data = nullptr;
    GuardedPlane(size_t bytes, bool at_end)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t inner = (bytes + page - 1) / page * page;
        span = inner + 2 * page;
        void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            return;
        base = static_cast<uint8_t*>(m);
        mprotect(base, page, PROT_NONE);
        mprotect(base + page + inner, page, PROT_NONE);
        data = at_end ? base + page + inner - bytes : base + page;
    }
    ~GuardedPlane()
    {
        if (base)
            munmap(base, span);
    }
};

} // namespace

// The picture's planes against inaccessible pages on both sides, every
// layout kind with views turned to the picture's edges: nothing is read
// outside the planes.
TEST(FisheyeCpu, NoReadOutsideThePlanesAtThePicturesEdges)
{
    Clock clock;
    Planes p = fisheye_planes(480);
    const int cw = 240;
    for (bool at_end : {true, false}) {
        GuardedPlane y(size_t(480) * 480, at_end), u(size_t(cw) * cw, at_end), v(size_t(cw) * cw, at_end);
        ASSERT_TRUE(y.data && u.data && v.data);
        std::memcpy(y.data, p.y(), size_t(480) * 480);
        std::memcpy(u.data, p.u(), size_t(cw) * cw);
        std::memcpy(v.data, p.v(), size_t(cw) * cw);
        ztFISH_PLANES_S in{{y.data, u.data, v.data}, {480, cw, cw}, 480, 480};
        for (int comb = 0; comb <= 40; ++comb) {
            CpuEngine cpu(comb);
            OutPlanes out(203, 117);
            ASSERT_TRUE(fishEyeCorrectPlanes(cpu.handle(), &in, &out.planes)) << comb;
            // The first frame samples each view's defaults (the flat
            // layouts every edge texel); then views pushed to their limits.
            ztFISHEYE_ATTR_S a = cpu.param();
            for (int i = 0; i < a.count; ++i) {
                a.views[i].pan = comb == 0 || comb == 13 || comb == 25 || comb == 33 ? 300.0f : 170.0f;
                a.views[i].tilt = 60.0f;
                a.views[i].zoom = 4.0f;
            }
            cpu.set(a);
            ASSERT_TRUE(fishEyeCorrectPlanes(cpu.handle(), &in, &out.planes)) << comb;
        }
    }
}
