/*
 * Rasterises a list of draws on the CPU and turns the result into lookup tables that dewarp video
 * frames. Build runs each draw through a vertex stage and a triangle or line filler into a
 * FishRasterTarget, where later draws overwrite earlier ones, then converts each pixel into a
 * source offset with blend weights or a solid colour. Matches tells whether a table still fits the
 * draws and frame layout, so the costly step can be skipped. fishRemapPlanes applies the table to
 * a frame, with AVX2 where possible and a scalar loop for the rest; both must round alike.
 */
#include "Video/fisheye/fish_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "Video/fisheye/fish_mesh.h"

// What the draws left in each pixel of the view, rows from the top: a tag,
// and the texture coordinate or the colour it names.
struct FishRasterTarget {
    int w = 0, h = 0;
    std::vector<uint8_t> tag;
    std::vector<float> s, t;
    std::vector<uint32_t> colour; // Y | U << 8 | V << 16

    void reset(int width, int height)
    {
        w = width;
        h = height;
        const size_t n = size_t(w) * size_t(h);
        // Only the tags are cleared: the other arrays may hold values from an earlier build, but
        // they are read only where a tag written since then says so.
        tag.assign(n, 0);
        s.resize(n);
        t.resize(n);
        colour.resize(n);
    }
};

namespace {

// Shared edges belong to both triangles (the later wins), so no seam opens.
const double kEdgeEps = 1e-6;

struct Meshes {
    std::vector<float> circle = fishModNormal();
    std::vector<uint16_t> grid = fishModIndexBuffer();
    std::vector<float> sphere = fishModSphereRE();
    std::vector<uint16_t> rings = fishModIndexBufferRange();
    std::vector<float> quad = fishModRectRE();
    std::vector<uint16_t> quadIndices{0, 1, 2, 2, 3, 0};
};

const Meshes& meshes()
{
    static const Meshes m;
    return m;
}

struct V4 {
    float x, y, z, w;
};

V4 mul(const Matrix4f& m, float x, float y, float z)
{
    return {m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3],
            m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3],
            m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3],
            m.m[3][0] * x + m.m[3][1] * y + m.m[3][2] * z + m.m[3][3]};
}

// A vertex after its program: clip position (every projection is
// orthographic: w stays 1) and texture coordinate.
struct Vert {
    float x, y, z, s, t;
};

// The dewarping program's vertex stage; each kind's terms are computed only
// when a kind of the draw needs them.
Vert shade_view(const FishDraw& d, const float* v)
{
    // v[3] ends at 75 degrees, so alpha runs from 0 to 90 degrees, while beta goes once round from
    // -pi to pi.
    const float alpha = v[3] * 1.2f, beta = v[4];
    const float K = (d.para[3] - 1.0f) / 3.0f;
    auto project = [&](float type) -> V4 {
        if (type < 0.5f) {
            // The radius grows without bound as alpha nears 90 degrees; a draw of FISH_GRID_DRAWN
            // indices leaves out the last row of quads, which reaches that far.
            const float r = 2.0f * std::tan(alpha);
            return mul(d.pos, r * std::cos(beta), r * std::sin(beta), 0.0f);
        }
        if (type < 1.5f) {
            // Dividing X by sqrt(1 - Y * Y), the sphere's radius at height Y, keeps vertical lines
            // straight, as on an upright cylinder. Where Y reaches 1 or -1 the quotient is not
            // finite, and triangle() drops what touches it.
            const float X = std::sin(alpha) * std::sin(beta), Y = std::sin(alpha) * std::cos(beta);
            return mul(d.pos, X / std::sqrt(1.0f - Y * Y), Y, std::cos(alpha));
        }
        // Unrolls the circle into a strip: beta becomes x, and y runs from 1 at the centre (alpha
        // 0) to -1 at the rim (alpha 90 degrees).
        if (type < 2.5f)
            return mul(d.pos, d.cylind * beta / 3.14f, -(2.0f * std::sin(alpha) - 1.0f), 0.0f);
        // K morphs between two shapes: at 0 the strip is a closed cylinder, at 1 it lies flat with
        // x = beta / 3.14 and z = 0.
        if (type < 3.5f)
            return mul(d.pos, (1.0f - K) * std::sin(-beta - 3.14f) + K * beta / 3.14f, -(2.0f * std::sin(alpha) - 1.0f),
                       (1.0f - K) * std::cos(-beta - 3.14f));
        if (type < 4.5f) {
            // Here the matrix comes first and the bending after it, so the result is returned
            // without another mul. The shift by 0.259, about cos(75 degrees), puts the rim at z =
            // 0 beforehand.
            const V4 vm = mul(d.pos, v[0], v[1], v[2] - 0.259f);
            const float aS = std::asin(std::sqrt(vm.x * vm.x / 1.1f + vm.y * vm.y) / 1.1f);
            const float aT = std::atan(std::sqrt(vm.x * vm.x + vm.y * vm.y));
            const float bSp = std::atan2(vm.y, vm.x);
            // K blends the two angles, arcsine at 1 and arctangent at 0. A radius too large for
            // asin gives NaN, which triangle() later discards.
            const float aSp = aS * K + aT * (1.0f - K);
            return {(K + 1.0f) * std::tan(aSp) * std::cos(bSp), (K + 1.0f) * std::tan(aSp) * std::sin(bSp),
                    std::cos(aSp), 1.0f};
        }
        return mul(d.pos, std::sin(alpha) * std::sin(beta), std::sin(alpha) * std::cos(beta), std::cos(alpha));
    };
    const V4 a = project(d.para[0]);
    const V4 b = d.para[1] == d.para[0] ? a : project(d.para[1]);
    const float q = d.para[2];
    Vert o;
    o.x = a.x * (1.0f - q) + b.x * q;
    o.y = a.y * (1.0f - q) + b.y * q;
    o.z = a.z * (1.0f - q) + b.z * q;
    // The texture coordinate comes from the mesh's Map position and not from the projection, so a
    // vertex keeps its source point whatever shape the view takes.
    const V4 m = mul(d.tex, v[0], v[1], v[2]);
    o.s = (m.x + 1.0f) / 2.0f;
    // With mountMode 0, m.y = 1 gives t = 0, the first source row; from 0.5 up the picture is
    // turned over vertically.
    o.t = d.mountMode < 0.5f ? 1.0f - (m.y + 1.0f) / 2.0f : (m.y + 1.0f) / 2.0f;
    return o;
}

// The flat program: the quad mirrored left to right.
Vert shade_flat(const FishDraw& d, const float* v)
{
    const V4 p = mul(d.pos, v[0], v[1], v[2]);
    return {p.x, p.y, p.z, 1.0f - (v[3] + 1.0f) / 2.0f, 1.0f - (v[4] + 1.0f) / 2.0f};
}

// The outline programs (1 to 4): an outline or a marker, no texture.
Vert shade_outline(const FishDraw& d, const float* v)
{
    const float px = v[3] / d.k, py = v[4] / d.k;
    const float s = std::sqrt(px * px + py * py);
    // The cosine of the arcsine is sqrt(1 - s * s), which restores z so that the scaled vector has
    // length 1 again. If s exceeds 1 the result is NaN and the triangles using it are dropped.
    const V4 q = mul(d.pos, px, py, std::cos(std::asin(s)));
    const V4 c = mul(d.pos, 0.0f, 0.0f, 1.0f);
    const bool marker = d.rangeType > 0.5f || d.rangeType < -0.5f;
    // mx and my span -0.5..0.5 on the outline mesh, so the quarter scale makes a marker 0.25 clip
    // units wide, an eighth of the viewport.
    const float mx = v[0], my = v[1];
    auto pano = [&](float x, float y, float z, float& ox, float& oy) {
        const float b = std::atan2(x, y);
        // Same layout as kind 2 in shade_view, worked back from a direction to its angles. The
        // clamp keeps rounding in z from taking acos out of its domain.
        const float a = std::acos(std::min(std::max(z, -1.0f), 1.0f));
        ox = b / 3.14f;
        oy = d.mountSign * (1.0f - 2.0f * std::sin(a));
    };
    Vert o{0, 0, 0, 0, 0};
    switch (d.program) {
    case FISH_PROG_OVER_CIRCLE:
        if (marker)
            o.x = c.x + mx / 4.0f, o.y = c.y + my / 4.0f;
        else
            o.x = q.x, o.y = q.y, o.z = q.z;
        break;
    case FISH_PROG_OVER_PANO:
        if (marker) {
            pano(c.x, c.y, c.z, o.x, o.y);
            o.x += mx / 4.0f;
            o.y += d.mountSign * my / 4.0f;
        } else {
            pano(q.x, q.y, q.z, o.x, o.y);
        }
        break;
    case FISH_PROG_OVER_WALL:
        if (marker) {
            const float uy = c.y, ux = c.x;
            o.x = ux / std::sqrt(1.0f - uy * uy) + mx / 4.0f;
            o.y = uy + my / 4.0f;
        } else {
            o.x = q.x / std::sqrt(1.0f - q.y * q.y);
            o.y = q.y;
        }
        break;
    default: // the frame
        // On the quad mesh mx and my are -1 or 1. At exactly 1 the right and top sides would land
        // on the viewport's exclusive bound and plot() would drop them, so the frame is drawn
        // slightly inside.
        if (marker)
            o.x = mx * 0.998f, o.y = my * 0.998f;
        else
            o.x = q.x, o.y = q.y, o.z = q.z;
        break;
    }
    return o;
}

// BT.601 video range of an RGB colour, as I444ToARGB reads it back.
void rgb_to_yuv(const float* c, uint8_t& y, uint8_t& u, uint8_t& v)
{
    // White gives (235, 128, 128), black (16, 128, 128) and pure red (81, 90, 240).
    const float r = c[0] * 255.0f, g = c[1] * 255.0f, b = c[2] * 255.0f;
    auto clamp8 = [](float f) { return uint8_t(std::lround(std::min(std::max(f, 0.0f), 255.0f))); };
    y = clamp8(16.0f + (0.299f * r + 0.587f * g + 0.114f * b) * 219.0f / 255.0f);
    u = clamp8(128.0f + (-0.168736f * r - 0.331264f * g + 0.5f * b) * 224.0f / 255.0f);
    v = clamp8(128.0f + (0.5f * r - 0.418688f * g - 0.081312f * b) * 224.0f / 255.0f);
}

// kEmpty has to stay 0, the value reset() fills the tags with.
enum : uint8_t { kEmpty = 0, kTextured = 1, kColour = 2 };

struct Clip {
    int x0, y0, x1, y1; // GL window pixels, x1 and y1 exclusive
    int vx, vy, vw, vh;
};

// Returns false when nothing of the viewport lies on the target. With vx = -10 and vw = 100 on a
// target 50 wide, the clip is 0..50 while the mapping in to_window still spans -10..90.
bool clip_of(const FishDraw& d, const FishRasterTarget& tg, Clip& c)
{
    c = {std::max(d.vx, 0), std::max(d.vy, 0), std::min(d.vx + d.vw, tg.w), std::min(d.vy + d.vh, tg.h),
         d.vx, d.vy, d.vw, d.vh};
    return c.x1 > c.x0 && c.y1 > c.y0 && d.vw > 0 && d.vh > 0;
}

struct WinVert {
    double x, y, z;
    float s, t;
};

WinVert to_window(const Vert& v, const Clip& c)
{
    return {(double(v.x) + 1.0) / 2.0 * c.vw + c.vx, (double(v.y) + 1.0) / 2.0 * c.vh + c.vy, double(v.z), v.s, v.t};
}

bool finite(const WinVert& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void triangle(FishRasterTarget& tg, const Clip& c, const WinVert& A, const WinVert& B, const WinVert& C, bool cull,
              bool textured, uint32_t colour)
{
    if (!finite(A) || !finite(B) || !finite(C))
        return;
    // Twice the signed area, positive for counterclockwise corners with y up; that sign is what
    // cull goes by.
    const double area = (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y);
    if (!(std::fabs(area) > 1e-12) || (cull && area <= 0))
        return;
    // Bounds in terms of pixel centres: a triangle from x = 2.2 to 5.1 gives 1 to 5. They stay
    // doubles until clamped to the clip box, since a vertex far outside could overflow an int.
    const double lx = std::floor(std::min({A.x, B.x, C.x}) - 0.5), hx = std::ceil(std::max({A.x, B.x, C.x}) - 0.5);
    const double ly = std::floor(std::min({A.y, B.y, C.y}) - 0.5), hy = std::ceil(std::max({A.y, B.y, C.y}) - 0.5);
    if (hx < c.x0 || lx >= c.x1 || hy < c.y0 || ly >= c.y1)
        return;
    const int x0 = int(std::max(lx, double(c.x0))), x1 = int(std::min(hx, double(c.x1 - 1)));
    const int y0 = int(std::max(ly, double(c.y0))), y1 = int(std::min(hy, double(c.y1 - 1)));
    // Dividing by the signed area makes all three weights positive inside for either winding.
    const double inv = 1.0 / area;
    // Barycentric weights of A and B at a pixel centre, and their steps.
    const double d0x = (B.y - C.y) * inv, d1x = (C.y - A.y) * inv;
    const double d2x = -(d0x + d1x);
    for (int py = y0; py <= y1; ++py) {
        const double cy = py + 0.5, cx = x0 + 0.5;
        const double r0 = ((B.x - cx) * (C.y - cy) - (C.x - cx) * (B.y - cy)) * inv;
        const double r1 = ((C.x - cx) * (A.y - cy) - (A.x - cx) * (C.y - cy)) * inv;
        const double r2 = 1.0 - r0 - r1;
        // The span of the row inside all three edges, found per edge from its
        // linear weight, one pixel wider for rounding; the test below decides.
        double lo = 0, hi = x1 - x0;
        // Solves w + d * n >= -kEdgeEps for the pixel step n. With w = -2 and d = 0.5 the limit is
        // just under 4, so lo becomes 2, which leaves room for rounding. A weight that is constant
        // along the row either rules it all out or sets no limit.
        auto bound = [&](double w, double d) {
            if (d > 0)
                lo = std::max(lo, std::floor((-kEdgeEps - w) / d) - 1);
            else if (d < 0)
                hi = std::min(hi, std::ceil((-kEdgeEps - w) / d) + 1);
            else if (w < -kEdgeEps)
                hi = -1;
        };
        bound(r0, d0x);
        bound(r1, d1x);
        bound(r2, d2x);
        if (hi < lo)
            continue;
        const int first = x0 + int(lo), last = x0 + int(hi);
        double w0 = r0 + d0x * (first - x0), w1 = r1 + d1x * (first - x0);
        // Window rows count from the bottom and target rows from the top, so py = 0 is row h - 1.
        const size_t row = size_t(tg.h - 1 - py) * size_t(tg.w);
        for (int px = first; px <= last; ++px, w0 += d0x, w1 += d1x) {
            const double w2 = 1.0 - w0 - w1;
            if (w0 < -kEdgeEps || w1 < -kEdgeEps || w2 < -kEdgeEps)
                continue;
            // Takes the place of clipping at the near and far planes, pixel by pixel. No depth is
            // stored, so among visible pixels the last draw wins.
            const double z = w0 * A.z + w1 * B.z + w2 * C.z;
            if (!(std::fabs(z) <= 1.0))
                continue;
            const size_t i = row + size_t(px);
            if (textured) {
                tg.tag[i] = kTextured;
                tg.s[i] = float(w0 * A.s + w1 * B.s + w2 * C.s);
                tg.t[i] = float(w0 * A.t + w1 * B.t + w2 * C.t);
            } else {
                tg.tag[i] = kColour;
                tg.colour[i] = colour;
            }
        }
    }
}

// A one-pixel line between two window points, as GL's diamond rule draws it
// for axis-parallel and shallow lines.
void line(FishRasterTarget& tg, const Clip& c, const WinVert& a, const WinVert& b, uint32_t colour)
{
    if (!finite(a) || !finite(b))
        return;
    auto plot = [&](int px, int py) {
        if (px >= c.x0 && px < c.x1 && py >= c.y0 && py < c.y1) {
            const size_t i = size_t(tg.h - 1 - py) * size_t(tg.w) + size_t(px);
            tg.tag[i] = kColour;
            tg.colour[i] = colour;
        }
    };
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (std::fabs(dx) >= std::fabs(dy)) {
        if (std::fabs(dx) < 1e-9)
            return;
        // A column is drawn when its centre lies from lo up to but not including hi: from x = 0.2
        // to 4.0 that is columns 0 to 3.
        const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
        for (int px = int(std::ceil(lo - 0.5)); px + 0.5 < hi; ++px)
            plot(px, int(std::floor(a.y + (px + 0.5 - a.x) * dy / dx)));
    } else {
        const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        for (int py = int(std::ceil(lo - 0.5)); py + 0.5 < hi; ++py)
            plot(int(std::floor(a.x + (py + 0.5 - a.y) * dx / dy)), py);
    }
}

void draw(FishRasterTarget& tg, const FishDraw& d)
{
    Clip c;
    if (!clip_of(d, tg, c))
        return;
    const Meshes& m = meshes();
    const float* vertices = nullptr;
    size_t vertex_count = 0;
    const uint16_t* indices = nullptr;
    size_t first = 0, count = 0;
    Vert (*shade)(const FishDraw&, const float*) = nullptr;
    switch (d.kind) {
    case FISH_DRAW_VIEW:
        vertices = m.circle.data(), vertex_count = m.circle.size() / 6;
        indices = m.grid.data(), count = std::min(size_t(std::max(d.count, 0)), m.grid.size());
        shade = shade_view;
        break;
    case FISH_DRAW_FLAT:
        vertices = m.quad.data(), vertex_count = 4;
        indices = m.quadIndices.data(), count = 6;
        shade = shade_flat;
        break;
    case FISH_DRAW_OUTLINE:
        vertices = m.sphere.data(), vertex_count = m.sphere.size() / 6;
        indices = m.rings.data();
        first = size_t(std::max(d.first, 0));
        // The test on first comes before the subtraction, which is unsigned and would wrap.
        count = first < m.rings.size() ? std::min(size_t(std::max(d.count, 0)), m.rings.size() - first) : 0;
        shade = shade_outline;
        break;
    case FISH_DRAW_FRAME:
        vertices = m.quad.data(), vertex_count = 4;
        shade = shade_outline;
        break;
    default:
        return;
    }
    std::vector<WinVert> w(vertex_count);
    for (size_t i = 0; i < vertex_count; ++i)
        w[i] = to_window(shade(d, vertices + 6 * i), c);
    uint8_t y = 16, u = 128, v = 128;
    rgb_to_yuv(d.color, y, u, v);
    const uint32_t colour = uint32_t(y) | uint32_t(u) << 8 | uint32_t(v) << 16;
    if (d.kind == FISH_DRAW_FRAME) {
        for (int i = 0; i < 4; ++i)
            line(tg, c, w[size_t(i)], w[size_t((i + 1) % 4)], colour);
        return;
    }
    const bool textured = d.kind == FISH_DRAW_VIEW || d.kind == FISH_DRAW_FLAT;
    for (size_t k = first; k + 3 <= first + count; k += 3) {
        const uint16_t a = indices[k], b = indices[k + 1], e = indices[k + 2];
        if (a >= vertex_count || b >= vertex_count || e >= vertex_count)
            continue;
        triangle(tg, c, w[a], w[b], w[e], d.cull != 0, textured, colour);
    }
}

// Source position of a texture coordinate in a plane of sw x sh texels
// (linear sampling, clamped to the edge) as an offset and weights.
inline void sample_entry(float s, float t, const FishRemapTable::Plane& p, uint32_t& off, uint16_t& frac)
{
    auto axis = [](float st, int size, int& i0, int& f) {
        // Texel centres lie at half positions, so with size 100 a coordinate of 0.5 becomes x =
        // 49.5: texel 49 with a fraction of 128, half way to texel 50.
        float x = st * float(size) - 0.5f;
        if (!(x > 0.0f)) // NaN too
            x = 0.0f;
        else if (x > float(size - 1))
            x = float(size - 1);
        i0 = int(x);
        f = int((x - float(i0)) * 256.0f + 0.5f);
        // Rounding can reach 256, which eight bits cannot hold, so it moves on to the next texel.
        if (f >= 256)
            ++i0, f = 0;
        if (size < 2) {
            i0 = 0, f = 0;
        } else if (i0 >= size - 1) {
            // The last texel: blend from its neighbour at 255/256, so the
            // next texel is never read past the plane.
            i0 = size - 2, f = 255;
        }
    };
    int x0 = 0, fx = 0, y0 = 0, fy = 0;
    axis(s, p.srcWidth, x0, fx);
    axis(t, p.srcHeight, y0, fy);
    // The offset counts texels from the plane's start with the pitch built in, so it holds for
    // this pitch alone.
    off = uint32_t(y0) * uint32_t(p.srcPitch) + uint32_t(x0);
    frac = uint16_t(fx | fy << 8);
}

void resize_plane(FishRemapTable::Plane& p, int w, int h, int sw, int sh, int pitch)
{
    p.width = w;
    p.height = h;
    p.srcWidth = sw;
    p.srcHeight = sh;
    p.srcPitch = pitch;
    p.off.resize(size_t(w) * size_t(h));
    p.frac.resize(size_t(w) * size_t(h));
}

// The dewarping shader reads its planes as full-range luma and its own
// chroma weights; the output is BT.601 video range: luma is scaled into
// 16..235 after the remap, chroma by these tables before it (the weights
// differ by a factor per channel, well inside the range).
struct ChromaLut {
    uint8_t u[256], v[256];
    ChromaLut()
    {
        for (int i = 0; i < 256; ++i) {
            // Scales the distance from the neutral 128: U grows by about 0.7 percent, so 240
            // becomes 241 and the ends need the clamp; V shrinks to about 0.71, so 240 becomes
            // 208.
            u[i] = uint8_t(std::lround(std::min(std::max(128.0 + (i - 128) * (2.03211 / 2.018), 0.0), 255.0)));
            v[i] = uint8_t(std::lround(std::min(std::max(128.0 + (i - 128) * (1.13983 / 1.596), 0.0), 255.0)));
        }
    }
};

// Takes 0 to 16 and 255 to 16 + 219 = 235; 220 makes up for the shift dividing by 256 and not 255.
inline uint8_t video_luma(unsigned y) { return uint8_t(16 + ((y * 220 + 128) >> 8)); }

const ChromaLut& chroma_lut()
{
    static const ChromaLut lut;
    return lut;
}

inline uint8_t bilinear(const uint8_t* p, int pitch, unsigned f)
{
    const int fx = int(f & 0xFF), fy = int(f >> 8);
    // Reads the right and lower neighbours too, which sample_entry ensures exist when the plane is
    // at least 2 x 2. The rounding after each of the two steps must stay equal to blend8's, or
    // pixels would differ between the vector and scalar parts of a row.
    const int top = (p[0] * (256 - fx) + p[1] * fx + 128) >> 8;
    const int bottom = (p[pitch] * (256 - fx) + p[pitch + 1] * fx + 128) >> 8;
    return uint8_t((top * (256 - fy) + bottom * fy + 128) >> 8);
}

// Two 8-bit channels at once (U in bits 0-7, V in bits 16-23 of the
// result) from interleaved texels: each 16-bit half holds at most 255 * 256.
inline uint32_t bilinear_pair(const uint16_t* p, int pitch, unsigned f)
{
    auto spread = [](uint16_t t) { return uint32_t(t & 0xFF) | uint32_t(t >> 8) << 16; };
    const uint32_t fx = f & 0xFF, fy = f >> 8;
    const uint32_t top = spread(p[0]) * (256 - fx) + spread(p[1]) * fx;
    const uint32_t bottom = spread(p[pitch]) * (256 - fx) + spread(p[pitch + 1]) * fx;
    // With the rounding 128 added, a half holds at most 65408, still below 65536, so nothing
    // carries from U into V. The mask then removes V's fraction bits, which the shift moves to
    // just above U.
    const uint32_t t8 = ((top + 0x00800080u) >> 8) & 0x00FF00FFu, b8 = ((bottom + 0x00800080u) >> 8) & 0x00FF00FFu;
    return ((t8 * (256 - fy) + b8 * fy + 0x00800080u) >> 8) & 0x00FF00FFu;
}

bool have_avx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
#else
    return false;
#endif
}

#if defined(__x86_64__) || defined(__i386__)
#define ZT_AVX2 __attribute__((target("avx2")))

ZT_AVX2 inline void weights8(__m256i f, __m256i& wx, __m256i& wy)
{
    const __m256i c256 = _mm256_set1_epi32(256);
    const __m256i fx = _mm256_and_si256(f, _mm256_set1_epi32(0xFF)), fy = _mm256_srli_epi32(f, 8);
    // Puts 256 - f in the low half and f in the high half of each lane, as _mm256_madd_epi16
    // multiplies them with a pair of texels and adds the products.
    wx = _mm256_or_si256(_mm256_sub_epi32(c256, fx), _mm256_slli_epi32(fx, 16));
    wy = _mm256_or_si256(_mm256_sub_epi32(c256, fy), _mm256_slli_epi32(fy, 16));
}

// (top pair, bottom pair) of 16-bit texels in each lane to one 8-bit value.
ZT_AVX2 inline __m256i blend8(__m256i top, __m256i bottom, __m256i wx, __m256i wy)
{
    const __m256i c128 = _mm256_set1_epi32(128);
    const __m256i t = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(top, wx), c128), 8);
    const __m256i b = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(bottom, wx), c128), 8);
    const __m256i tb = _mm256_or_si256(t, _mm256_slli_epi32(b, 16));
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(tb, wy), c128), 8);
}

ZT_AVX2 inline void store8(uint8_t* dst, __m256i v)
{
    // The packs work within 128-bit halves, which leaves pixels 0-3 in dword 0 and 4-7 in dword 4;
    // the permute brings them together in the low eight bytes.
    const __m256i w16 = _mm256_packus_epi32(v, v);
    const __m256i w8 = _mm256_packus_epi16(w16, w16);
    const __m256i ordered = _mm256_permutevar8x32_epi32(w8, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(ordered));
}

// Eight pixels a step, as the scalar loop computes them: the texel pairs
// fetched by gathers (masked off for solid entries, which have no source),
// blended with 16-bit multiply-adds. Every gather stays inside its plane: a
// top pair reads two bytes past its texel, which the next row holds; a
// bottom pair is read from two bytes before it. Returns the pixels done.
ZT_AVX2 int remap_row_avx2(const uint8_t* src, int ps, const uint16_t* uv, int cw,
                                                   const uint32_t* lo, const uint16_t* lf, const uint32_t* co,
                                                   const uint16_t* cf, uint8_t* oy, uint8_t* ou, uint8_t* ov, int width)
{
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i lowbyte = _mm256_set1_epi32(0xFF);
    // The shuffles widen two bytes of each lane to 16-bit values, with -1 writing zero: pair_lo
    // takes the first two bytes and pair_hi the last two, which is where the shifted ybelow load
    // puts its texels.
    const __m256i pair_lo = _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 0, -1, 1, -1,
                                             4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
    const __m256i pair_hi = _mm256_setr_epi8(2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1, 2, -1, 3, -1,
                                             6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1);
    const __m256i pair_u = _mm256_setr_epi8(0, -1, 2, -1, 4, -1, 6, -1, 8, -1, 10, -1, 12, -1, 14, -1, 0, -1, 2, -1,
                                            4, -1, 6, -1, 8, -1, 10, -1, 12, -1, 14, -1);
    const __m256i pair_v = _mm256_setr_epi8(1, -1, 3, -1, 5, -1, 7, -1, 9, -1, 11, -1, 13, -1, 15, -1, 1, -1, 3, -1,
                                            5, -1, 7, -1, 9, -1, 11, -1, 13, -1, 15, -1);
    const int* ysrc = reinterpret_cast<const int*>(src);
    const int* ybelow = reinterpret_cast<const int*>(src + ps - 2);
    const int* csrc = reinterpret_cast<const int*>(uv);
    const int* cbelow = reinterpret_cast<const int*>(uv + cw);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i loff = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo + x));
        const __m256i coff = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(co + x));
        const __m256i lfr = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lf + x)));
        const __m256i cfr = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cf + x)));
        // Equality with all ones finds solid pixels only if kSolid has every bit set. The luma
        // offset decides for chroma as well, because Build marks both planes solid at the same
        // pixels.
        const __m256i solid = _mm256_cmpeq_epi32(loff, ones);
        const __m256i take = _mm256_xor_si256(solid, ones);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i yt = _mm256_mask_i32gather_epi32(zero, ysrc, loff, take, 1);
        const __m256i yb = _mm256_mask_i32gather_epi32(zero, ybelow, loff, take, 1);
        const __m256i ct = _mm256_mask_i32gather_epi32(zero, csrc, coff, take, 2);
        const __m256i cb = _mm256_mask_i32gather_epi32(zero, cbelow, coff, take, 2);
        __m256i wx, wy, cwx, cwy;
        weights8(lfr, wx, wy);
        weights8(cfr, cwx, cwy);
        __m256i yv = blend8(_mm256_shuffle_epi8(yt, pair_lo), _mm256_shuffle_epi8(yb, pair_hi), wx, wy);
        __m256i uvv = blend8(_mm256_shuffle_epi8(ct, pair_u), _mm256_shuffle_epi8(cb, pair_u), cwx, cwy);
        __m256i vv = blend8(_mm256_shuffle_epi8(ct, pair_v), _mm256_shuffle_epi8(cb, pair_v), cwx, cwy);
        yv = _mm256_add_epi32(_mm256_set1_epi32(16),
                              _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(yv, _mm256_set1_epi32(220)),
                                                                 _mm256_set1_epi32(128)),
                                                8));
        // Solid entries carry finished output values, so they go in after the luma scaling and
        // bypass it.
        yv = _mm256_blendv_epi8(yv, _mm256_and_si256(lfr, lowbyte), solid);
        uvv = _mm256_blendv_epi8(uvv, _mm256_and_si256(cfr, lowbyte), solid);
        vv = _mm256_blendv_epi8(vv, _mm256_srli_epi32(cfr, 8), solid);
        store8(oy + x, yv);
        store8(ou + x, uvv);
        store8(ov + x, vv);
    }
    // A multiple of 8; the caller's scalar loop goes on from there.
    return x;
}
#else
int remap_row_avx2(const uint8_t*, int, const uint16_t*, int, const uint32_t*, const uint16_t*, const uint32_t*,
                   const uint16_t*, uint8_t*, uint8_t*, uint8_t*, int)
{
    return 0;
}
#endif

// Such a plane has no second texel to blend with on one axis; a 2 x 2 frame, for example, has 1 x
// 1 chroma.
bool narrow(const FishRemapTable::Plane& p) { return p.srcWidth < 2 || p.srcHeight < 2; }

} // namespace

FishRemapTable::FishRemapTable() = default;
FishRemapTable::~FishRemapTable() = default;

void FishRemapTable::Build(const std::vector<FishDraw>& draws, int w, int h, const ztFISH_PLANES_S& in)
{
    // Zeroed first, so a build that stops at the size check leaves an empty table instead of a
    // stale one.
    width_ = height_ = 0;
    draws_ = draws;
    in_ = in;
    if (w <= 0 || h <= 0 || in.width <= 0 || in.height <= 0) {
        luma_ = Plane();
        chroma_ = Plane();
        return;
    }
    width_ = w;
    height_ = h;
    if (!target_)
        target_.reset(new FishRasterTarget);
    FishRasterTarget& tg = *target_;
    tg.reset(w, h);
    for (const FishDraw& d : draws)
        draw(tg, d);

    resize_plane(luma_, w, h, in.width, in.height, in.pitch[0]);
    for (size_t i = 0; i < tg.tag.size(); ++i) {
        switch (tg.tag[i]) {
        case kTextured:
            sample_entry(tg.s[i], tg.t[i], luma_, luma_.off[i], luma_.frac[i]);
            break;
        case kColour:
            luma_.off[i] = kSolid;
            luma_.frac[i] = uint16_t(tg.colour[i] & 0xFF);
            break;
        default:
            luma_.off[i] = kSolid;
            // Untouched pixels become video black: luma 16 here and neutral chroma 128 below.
            luma_.frac[i] = 16;
            break;
        }
    }
    // One entry per output pixel, as the output chroma has full size. The source is the half-size
    // plane rounded up, 1921 giving 961, and its pitch is that width because fishRemapPlanes packs
    // the rows without gaps.
    resize_plane(chroma_, w, h, (in.width + 1) / 2, (in.height + 1) / 2, (in.width + 1) / 2);
    for (size_t i = 0; i < tg.tag.size(); ++i) {
        switch (tg.tag[i]) {
        case kTextured:
            sample_entry(tg.s[i], tg.t[i], chroma_, chroma_.off[i], chroma_.frac[i]);
            break;
        case kColour:
            chroma_.off[i] = kSolid;
            chroma_.frac[i] = uint16_t((tg.colour[i] >> 8) & 0xFFFF);
            break;
        default:
            chroma_.off[i] = kSolid;
            chroma_.frac[i] = 128u | 128u << 8;
            break;
        }
    }
}

bool FishRemapTable::Matches(const std::vector<FishDraw>& draws, int w, int h, const ztFISH_PLANES_S& in) const
{
    // Data pointers are not compared, so successive frames of one layout can share a table. The
    // draws are compared byte by byte, so 0.0 and -0.0 differ, which costs no more than a needless
    // rebuild.
    return w == width_ && h == height_ && !Empty() && in.width == in_.width && in.height == in_.height &&
           in.pitch[0] == in_.pitch[0] && in.pitch[1] == in_.pitch[1] && in.pitch[2] == in_.pitch[2] &&
           draws.size() == draws_.size() &&
           (draws.empty() || std::memcmp(draws.data(), draws_.data(), draws.size() * sizeof(FishDraw)) == 0);
}

// Returns false before writing anything if the table and the planes do not fit together. Luma's
// pitch must be the one built into the offsets, while the chroma pitches need only cover a row,
// since those rows are copied into scratch first.
bool fishRemapPlanes(const ztFISH_PLANES_S& in, const ztFISH_PLANES_S& out, const FishRemapTable& table,
                     std::vector<uint16_t>& scratch)
{
    const FishRemapTable::Plane& L = table.Luma();
    const FishRemapTable::Plane& C = table.Chroma();
    const int cw = C.srcWidth, ch = C.srcHeight;
    if (table.Empty() || out.width != table.Width() || out.height != table.Height() || in.width != L.srcWidth ||
        in.height != L.srcHeight || in.pitch[0] != L.srcPitch || in.pitch[1] < cw || in.pitch[2] < cw ||
        !in.data[0] || !in.data[1] || !in.data[2] || !out.data[0] || !out.data[1] || !out.data[2] ||
        out.pitch[0] < out.width || out.pitch[1] < out.width || out.pitch[2] < out.width)
        return false;
    // U and V side by side, in the shader's chroma weights: one load a tap
    // for both.
    const ChromaLut& lut = chroma_lut();
    // Padded: a pair read at the last texel of a row stays inside.
    scratch.resize(size_t(cw) * size_t(ch) + 2);
    for (int y = 0; y < ch; ++y) {
        const uint8_t* u = in.data[1] + size_t(y) * size_t(in.pitch[1]);
        const uint8_t* v = in.data[2] + size_t(y) * size_t(in.pitch[2]);
        uint16_t* o = &scratch[size_t(y) * size_t(cw)];
        for (int x = 0; x < cw; ++x)
            o[x] = uint16_t(lut.u[u[x]] | lut.v[v[x]] << 8);
    }
    const int ps = L.srcPitch;
    const uint8_t* src = in.data[0];
    const uint16_t* uv = scratch.data();
    // A plane with a single row or column takes one texel with no blend, and rules out the vector
    // path, whose gathers read pairs.
    const bool thin = narrow(L), thin_c = narrow(C);
    const bool wide = !thin && !thin_c && have_avx2();
    for (int y = 0; y < L.height; ++y) {
        const size_t row = size_t(y) * size_t(L.width);
        uint8_t* oy = out.data[0] + size_t(y) * size_t(out.pitch[0]);
        uint8_t* ou = out.data[1] + size_t(y) * size_t(out.pitch[1]);
        uint8_t* ov = out.data[2] + size_t(y) * size_t(out.pitch[2]);
        const uint32_t* lo = &L.off[row];
        const uint16_t* lf = &L.frac[row];
        const uint32_t* co = &C.off[row];
        const uint16_t* cf = &C.frac[row];
        int x = wide ? remap_row_avx2(src, ps, uv, cw, lo, lf, co, cf, oy, ou, ov, L.width) : 0;
        for (; x < L.width; ++x) {
            // Checked first, since a solid entry's offset is no valid position in the source.
            if (lo[x] == FishRemapTable::kSolid) {
                oy[x] = uint8_t(lf[x]);
                ou[x] = uint8_t(cf[x]);
                ov[x] = uint8_t(cf[x] >> 8);
                continue;
            }
            oy[x] = video_luma(thin ? src[lo[x]] : bilinear(src + lo[x], ps, lf[x]));
            const uint32_t both = thin_c ? (uv[co[x]] & 0xFFu) | uint32_t(uv[co[x]] >> 8) << 16
                                         : bilinear_pair(uv + co[x], cw, cf[x]);
            ou[x] = uint8_t(both);
            ov[x] = uint8_t(both >> 16);
        }
    }
    return true;
}
