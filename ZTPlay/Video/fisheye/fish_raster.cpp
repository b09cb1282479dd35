#include "Video/fisheye/fish_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Video/fisheye/fish_mesh.h"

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

// The dewarping program's vertex stage.
Vert shade_view(const FishDraw& d, const float* v)
{
    const float alpha = v[3] * 1.2f, beta = v[4];
    const float X = std::sin(alpha) * std::sin(beta), Y = std::sin(alpha) * std::cos(beta), Z = std::cos(alpha);
    const V4 vm = mul(d.pos, v[0], v[1], v[2] - 0.259f);
    const float aS = std::asin(std::sqrt(vm.x * vm.x / 1.1f + vm.y * vm.y) / 1.1f);
    const float aT = std::atan(std::sqrt(vm.x * vm.x + vm.y * vm.y));
    const float bSp = std::atan2(vm.y, vm.x);
    const float K = (d.para[3] - 1.0f) / 3.0f;
    const float aSp = aS * K + aT * (1.0f - K);
    auto project = [&](float type) -> V4 {
        if (type < 0.5f)
            return mul(d.pos, 2.0f * std::tan(alpha) * std::cos(beta), 2.0f * std::tan(alpha) * std::sin(beta), 0.0f);
        if (type < 1.5f)
            return mul(d.pos, X / std::sqrt(1.0f - Y * Y), Y, Z);
        if (type < 2.5f)
            return mul(d.pos, d.cylind * beta / 3.14f, -(2.0f * std::sin(alpha) - 1.0f), 0.0f);
        if (type < 3.5f)
            return mul(d.pos, (1.0f - K) * std::sin(-beta - 3.14f) + K * beta / 3.14f, -(2.0f * std::sin(alpha) - 1.0f),
                       (1.0f - K) * std::cos(-beta - 3.14f));
        if (type < 4.5f)
            return {(K + 1.0f) * std::tan(aSp) * std::cos(bSp), (K + 1.0f) * std::tan(aSp) * std::sin(bSp),
                    std::cos(aSp), 1.0f};
        return mul(d.pos, X, Y, Z);
    };
    const V4 a = project(d.para[0]), b = project(d.para[1]);
    const float q = d.para[2];
    Vert o;
    o.x = a.x * (1.0f - q) + b.x * q;
    o.y = a.y * (1.0f - q) + b.y * q;
    o.z = a.z * (1.0f - q) + b.z * q;
    const V4 m = mul(d.tex, v[0], v[1], v[2]);
    o.s = (m.x + 1.0f) / 2.0f;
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
    const V4 q = mul(d.pos, px, py, std::cos(std::asin(s)));
    const V4 c = mul(d.pos, 0.0f, 0.0f, 1.0f);
    const bool marker = d.rangeType > 0.5f || d.rangeType < -0.5f;
    const float mx = v[0], my = v[1];
    auto pano = [&](float x, float y, float z, float& ox, float& oy) {
        const float b = std::atan2(x, y);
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
        if (marker)
            o.x = mx * 0.998f, o.y = my * 0.998f;
        else
            o.x = q.x, o.y = q.y, o.z = q.z;
        break;
    }
    return o;
}

// Full-range BT.601 of an RGB colour, as J420ToARGB reads it back.
void rgb_to_j420(const float* c, uint8_t& y, uint8_t& u, uint8_t& v)
{
    const float r = c[0] * 255.0f, g = c[1] * 255.0f, b = c[2] * 255.0f;
    auto clamp8 = [](float f) { return uint8_t(std::lround(std::min(std::max(f, 0.0f), 255.0f))); };
    y = clamp8(0.299f * r + 0.587f * g + 0.114f * b);
    u = clamp8(128.0f - 0.168736f * r - 0.331264f * g + 0.5f * b);
    v = clamp8(128.0f + 0.5f * r - 0.418688f * g - 0.081312f * b);
}

enum : uint8_t { kEmpty = 0, kTextured = 1, kColour = 2 };

// What the draws left in each pixel of the view, rows from the top.
struct Target {
    int w = 0, h = 0;
    std::vector<uint8_t> tag;
    std::vector<float> s, t;
    std::vector<uint32_t> colour; // Y | U << 8 | V << 16

    void reset(int width, int height)
    {
        w = width;
        h = height;
        const size_t n = size_t(w) * size_t(h);
        tag.assign(n, kEmpty);
        s.assign(n, 0.0f);
        t.assign(n, 0.0f);
        colour.assign(n, 0);
    }
};

struct Clip {
    int x0, y0, x1, y1; // GL window pixels, x1 and y1 exclusive
    int vx, vy, vw, vh;
};

bool clip_of(const FishDraw& d, const Target& tg, Clip& c)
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

void triangle(Target& tg, const Clip& c, const WinVert& A, const WinVert& B, const WinVert& C, bool cull,
              bool textured, uint32_t colour)
{
    if (!finite(A) || !finite(B) || !finite(C))
        return;
    const double area = (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y);
    if (!(std::fabs(area) > 1e-12) || (cull && area <= 0))
        return;
    const double lx = std::floor(std::min({A.x, B.x, C.x}) - 0.5), hx = std::ceil(std::max({A.x, B.x, C.x}) - 0.5);
    const double ly = std::floor(std::min({A.y, B.y, C.y}) - 0.5), hy = std::ceil(std::max({A.y, B.y, C.y}) - 0.5);
    if (hx < c.x0 || lx >= c.x1 || hy < c.y0 || ly >= c.y1)
        return;
    const int x0 = int(std::max(lx, double(c.x0))), x1 = int(std::min(hx, double(c.x1 - 1)));
    const int y0 = int(std::max(ly, double(c.y0))), y1 = int(std::min(hy, double(c.y1 - 1)));
    const double inv = 1.0 / area;
    // Barycentric weights of A and B at a pixel centre, and their steps.
    const double d0x = (B.y - C.y) * inv, d1x = (C.y - A.y) * inv;
    for (int py = y0; py <= y1; ++py) {
        const double cy = py + 0.5, cx = x0 + 0.5;
        double w0 = ((B.x - cx) * (C.y - cy) - (C.x - cx) * (B.y - cy)) * inv;
        double w1 = ((C.x - cx) * (A.y - cy) - (A.x - cx) * (C.y - cy)) * inv;
        const size_t row = size_t(tg.h - 1 - py) * size_t(tg.w);
        for (int px = x0; px <= x1; ++px, w0 += d0x, w1 += d1x) {
            const double w2 = 1.0 - w0 - w1;
            if (w0 < -kEdgeEps || w1 < -kEdgeEps || w2 < -kEdgeEps)
                continue;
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
void line(Target& tg, const Clip& c, const WinVert& a, const WinVert& b, uint32_t colour)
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
        const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
        for (int px = int(std::ceil(lo - 0.5)); px + 0.5 < hi; ++px)
            plot(px, int(std::floor(a.y + (px + 0.5 - a.x) * dy / dx)));
    } else {
        const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        for (int py = int(std::ceil(lo - 0.5)); py + 0.5 < hi; ++py)
            plot(int(std::floor(a.x + (py + 0.5 - a.y) * dx / dy)), py);
    }
}

void draw(Target& tg, const FishDraw& d)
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
    uint8_t y = 0, u = 128, v = 128;
    rgb_to_j420(d.color, y, u, v);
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
void sample_entry(float s, float t, const FishRemapTable::Plane& p, uint32_t& off, uint16_t& frac)
{
    auto axis = [](float st, int size, int& i0, int& f) {
        if (!std::isfinite(st))
            st = 0;
        double x = double(st) * size - 0.5;
        x = std::min(std::max(x, 0.0), double(size - 1));
        i0 = int(x);
        f = int(std::lround((x - i0) * 256.0));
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
    p.off.assign(size_t(w) * size_t(h), FishRemapTable::kSolid);
    p.frac.assign(size_t(w) * size_t(h), 0);
}

// The chroma weights of the dewarping shader against J420's.
struct ChromaLut {
    uint8_t u[256], v[256];
    ChromaLut()
    {
        for (int i = 0; i < 256; ++i) {
            u[i] = uint8_t(std::lround(std::min(std::max(128.0 + (i - 128) * (2.03211 / 1.772), 0.0), 255.0)));
            v[i] = uint8_t(std::lround(std::min(std::max(128.0 + (i - 128) * (1.13983 / 1.402), 0.0), 255.0)));
        }
    }
};

const ChromaLut& chroma_lut()
{
    static const ChromaLut lut;
    return lut;
}

inline uint8_t bilinear(const uint8_t* p, int pitch, unsigned f)
{
    const int fx = int(f & 0xFF), fy = int(f >> 8);
    const int top = p[0] * 256 + (p[1] - p[0]) * fx;
    const int bottom = p[pitch] * 256 + (p[pitch + 1] - p[pitch]) * fx;
    return uint8_t((top * 256 + (bottom - top) * fy + 32768) >> 16);
}

// Two 8-bit channels at once (U in bits 0-7, V in bits 16-23 of the
// result) from interleaved texels: each 16-bit half holds at most 255 * 256.
inline uint32_t bilinear_pair(const uint16_t* p, int pitch, unsigned f)
{
    auto spread = [](uint16_t t) { return uint32_t(t & 0xFF) | uint32_t(t >> 8) << 16; };
    const uint32_t fx = f & 0xFF, fy = f >> 8;
    const uint32_t top = spread(p[0]) * (256 - fx) + spread(p[1]) * fx;
    const uint32_t bottom = spread(p[pitch]) * (256 - fx) + spread(p[pitch + 1]) * fx;
    const uint32_t t8 = ((top + 0x00800080u) >> 8) & 0x00FF00FFu, b8 = ((bottom + 0x00800080u) >> 8) & 0x00FF00FFu;
    return ((t8 * (256 - fy) + b8 * fy + 0x00800080u) >> 8) & 0x00FF00FFu;
}

bool narrow(const FishRemapTable::Plane& p) { return p.srcWidth < 2 || p.srcHeight < 2; }

} // namespace

void FishRemapTable::Build(const std::vector<FishDraw>& draws, int w, int h, const ztFISH_PLANES_S& in)
{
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
    Target tg;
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
            luma_.frac[i] = uint16_t(tg.colour[i] & 0xFF);
            break;
        default:
            luma_.frac[i] = 0;
            break;
        }
    }
    resize_plane(chroma_, w, h, (in.width + 1) / 2, (in.height + 1) / 2, (in.width + 1) / 2);
    for (size_t i = 0; i < tg.tag.size(); ++i) {
        switch (tg.tag[i]) {
        case kTextured:
            sample_entry(tg.s[i], tg.t[i], chroma_, chroma_.off[i], chroma_.frac[i]);
            break;
        case kColour:
            chroma_.frac[i] = uint16_t((tg.colour[i] >> 8) & 0xFFFF);
            break;
        default:
            chroma_.frac[i] = 128u | 128u << 8;
            break;
        }
    }
}

bool FishRemapTable::Matches(const std::vector<FishDraw>& draws, int w, int h, const ztFISH_PLANES_S& in) const
{
    return w == width_ && h == height_ && !Empty() && in.width == in_.width && in.height == in_.height &&
           in.pitch[0] == in_.pitch[0] && in.pitch[1] == in_.pitch[1] && in.pitch[2] == in_.pitch[2] &&
           draws.size() == draws_.size() &&
           (draws.empty() || std::memcmp(draws.data(), draws_.data(), draws.size() * sizeof(FishDraw)) == 0);
}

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
    scratch.resize(size_t(cw) * size_t(ch));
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
    const bool thin = narrow(L), thin_c = narrow(C);
    for (int y = 0; y < L.height; ++y) {
        const size_t row = size_t(y) * size_t(L.width);
        uint8_t* oy = out.data[0] + size_t(y) * size_t(out.pitch[0]);
        uint8_t* ou = out.data[1] + size_t(y) * size_t(out.pitch[1]);
        uint8_t* ov = out.data[2] + size_t(y) * size_t(out.pitch[2]);
        const uint32_t* lo = &L.off[row];
        const uint16_t* lf = &L.frac[row];
        const uint32_t* co = &C.off[row];
        const uint16_t* cf = &C.frac[row];
        for (int x = 0; x < L.width; ++x) {
            const unsigned f = lf[x];
            if (lo[x] == FishRemapTable::kSolid) {
                oy[x] = uint8_t(f);
                ou[x] = uint8_t(cf[x]);
                ov[x] = uint8_t(cf[x] >> 8);
                continue;
            }
            oy[x] = thin ? src[lo[x]] : bilinear(src + lo[x], ps, f);
            const uint32_t both = thin_c ? (uv[co[x]] & 0xFFu) | uint32_t(uv[co[x]] >> 8) << 16
                                        : bilinear_pair(uv + co[x], cw, cf[x]);
            ou[x] = uint8_t(both);
            ov[x] = uint8_t(both >> 16);
        }
    }
    return true;
}
