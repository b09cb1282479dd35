#include "Video/zt_raster_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

namespace zt_raster {

namespace {

const uint32_t kBlack = 0xff000000u;

Box clip(Box b, const Box& to)
{
    b.left = std::max(b.left, to.left);
    b.top = std::max(b.top, to.top);
    b.right = std::min(b.right, to.right);
    b.bottom = std::min(b.bottom, to.bottom);
    if (b.right < b.left)
        b.right = b.left;
    if (b.bottom < b.top)
        b.bottom = b.top;
    return b;
}

// Pixels whose centres lie in [a, b) of a span that starts at `origin`
// and is `extent` long, for fractions a and b.
void centres(float a, float b, int origin, int extent, int& first, int& end)
{
    if (a > b)
        std::swap(a, b);
    first = origin + int(std::ceil(double(a) * extent - 0.5));
    end = origin + int(std::ceil(double(b) * extent - 0.5));
}

Box covered(const zt_rect& r, const Box& place)
{
    Box b;
    centres(r.left, r.right, place.left, place.width(), b.left, b.right);
    centres(r.top, r.bottom, place.top, place.height(), b.top, b.bottom);
    return b;
}

uint8_t* at(const Frame& f, int x, int y) { return f.argb + size_t(y) * size_t(f.stride) + size_t(x) * 4; }

inline uint8_t mix(int src, int dst, int a) { return uint8_t((src * a + dst * (255 - a) + 127) / 255); }

void fill(const Frame& f, const Box& b, const Command& c)
{
    const int a = int(std::lround(std::min(std::max(c.alpha, 0.0f), 1.0f) * 255.0f));
    if (b.width() <= 0 || b.height() <= 0)
        return;
    if (a >= 255 || c.alpha == 1.0f) {
        const uint32_t v = 0xff000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        libyuv::ARGBRect(at(f, b.left, b.top), f.stride, 0, 0, b.width(), b.height(), v);
        return;
    }
    for (int y = b.top; y < b.bottom; ++y) {
        uint8_t* p = at(f, b.left, y);
        for (int x = b.left; x < b.right; ++x, p += 4) {
            p[0] = mix(c.b, p[0], a);
            p[1] = mix(c.g, p[1], a);
            p[2] = mix(c.r, p[2], a);
        }
    }
}

void plot(const Frame& f, const Box& place, int x, int y, const Command& c)
{
    if (x < place.left || x >= place.right || y < place.top || y >= place.bottom)
        return;
    uint8_t* p = at(f, x, y);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    p[3] = 255;
}

// A one-pixel line between two points in frame pixels: one pixel per
// column (or row, for a steep line) whose centre it passes, clipped to the
// picture's place as GL clips to its viewport.
void line(const Frame& f, const Box& place, double x0, double y0, double x1, double y1, const Command& c)
{
    const double dx = x1 - x0, dy = y1 - y0;
    if (std::fabs(dx) >= std::fabs(dy)) {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int first = int(std::ceil(x0 - 0.5)), end = int(std::ceil(x1 - 0.5));
        for (int x = first; x < end; ++x) {
            const double t = dx != 0 ? (x + 0.5 - x0) / (x1 - x0) : 0.0;
            plot(f, place, x, int(std::floor(y0 + t * (y1 - y0))), c);
        }
    } else {
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int first = int(std::ceil(y0 - 0.5)), end = int(std::ceil(y1 - 0.5));
        for (int y = first; y < end; ++y) {
            const double t = (y + 0.5 - y0) / (y1 - y0);
            plot(f, place, int(std::floor(x0 + t * (x1 - x0))), y, c);
        }
    }
}

// The overlay picture sampled as the GL view's texture is (linear,
// clamped to its edges) over the continuous rectangle the fractions give,
// and blended over the frame with its straight alpha.
void picture(const Frame& f, const Box& place, const Command& c, const __ZT_DEC_FRAME_S__* pic)
{
    if (!pic || !pic->pY || pic->Width == 0 || pic->Height == 0 || pic->PitchY < pic->Width * 4)
        return;
    const Box shown = clip(covered(c.rect, place), place);
    if (shown.width() <= 0 || shown.height() <= 0)
        return;
    const double x0 = place.left + double(std::min(c.rect.left, c.rect.right)) * place.width();
    const double x1 = place.left + double(std::max(c.rect.left, c.rect.right)) * place.width();
    const double y0 = place.top + double(std::min(c.rect.top, c.rect.bottom)) * place.height();
    const double y1 = place.top + double(std::max(c.rect.top, c.rect.bottom)) * place.height();
    if (x1 <= x0 || y1 <= y0)
        return;
    const int w = int(pic->Width), h = int(pic->Height);
    const bool fade = c.alpha != 1.0f && pic->HasAlpha;
    auto texel = [&](int x, int y, int k) {
        x = std::min(std::max(x, 0), w - 1);
        y = std::min(std::max(y, 0), h - 1);
        const uint8_t* t = pic->pY + size_t(y) * pic->PitchY + size_t(x) * 4;
        return k == 3 && fade ? float(uint8_t(float(t[3]) * c.alpha)) : float(t[k]);
    };
    for (int y = shown.top; y < shown.bottom; ++y) {
        const double ty = (y + 0.5 - y0) / (y1 - y0) * h - 0.5;
        const int ty0 = int(std::floor(ty));
        const float wy = float(ty - ty0);
        uint8_t* p = at(f, shown.left, y);
        for (int x = shown.left; x < shown.right; ++x, p += 4) {
            const double tx = (x + 0.5 - x0) / (x1 - x0) * w - 0.5;
            const int tx0 = int(std::floor(tx));
            const float wx = float(tx - tx0);
            float v[4];
            for (int k = 0; k < 4; ++k) {
                const float top = texel(tx0, ty0, k) * (1 - wx) + texel(tx0 + 1, ty0, k) * wx;
                const float bottom = texel(tx0, ty0 + 1, k) * (1 - wx) + texel(tx0 + 1, ty0 + 1, k) * wx;
                v[k] = top * (1 - wy) + bottom * wy;
            }
            const float a = v[3] / 255.0f;
            // R, G, B bytes of the picture over B, G, R bytes of the frame.
            p[0] = uint8_t(std::lround(v[2] * a + p[0] * (1 - a)));
            p[1] = uint8_t(std::lround(v[1] * a + p[1] * (1 - a)));
            p[2] = uint8_t(std::lround(v[0] * a + p[2] * (1 - a)));
        }
    }
}

} // namespace

bool Command::operator==(const Command& o) const
{
    return kind == o.kind && r == o.r && g == o.g && b == o.b && alpha == o.alpha && handle == o.handle &&
           std::memcmp(&rect, &o.rect, sizeof rect) == 0;
}

void ClearOutside(const Frame& f, const Box& keep)
{
    const Box k = clip(keep, Box{0, 0, f.width, f.height});
    auto black = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0)
            libyuv::ARGBRect(f.argb, f.stride, x, y, w, h, kBlack);
    };
    black(0, 0, f.width, k.top);
    black(0, k.bottom, f.width, f.height - k.bottom);
    black(0, k.top, k.left, k.height());
    black(k.right, k.top, f.width - k.right, k.height());
}

bool DrawPicture(const Frame& f, const Box& dst_box, const __ZT_DEC_FRAME_S__& p, Box src, Scratch& s)
{
    const int pw = int(p.Width), ph = int(p.Height);
    const Box dst = clip(dst_box, Box{0, 0, f.width, f.height});
    if (pw <= 0 || ph <= 0 || dst.width() <= 0 || dst.height() <= 0 || !dst_box.operator==(dst))
        return false;
    src = clip(src, Box{0, 0, pw, ph});
    // Chroma is one sample per two pixels: a part starts on an even pixel.
    src.left &= ~1;
    src.top &= ~1;
    const int sw = src.width(), sh = src.height();
    if (sw <= 0 || sh <= 0)
        return false;
    const uint8_t* y = p.pY + size_t(src.top) * p.PitchY + size_t(src.left);
    const uint8_t* u = p.pU + size_t(src.top / 2) * p.PitchUV + size_t(src.left / 2);
    const uint8_t* v = p.pV + size_t(src.top / 2) * p.PitchUV + size_t(src.left / 2);
    const int dw = dst.width(), dh = dst.height();
    // Chroma is filtered up to every pixel, as the GL view's texture
    // sampling does (a nearest chroma would put colour edges half a chroma
    // sample away from where the GL view has them).
    const size_t plane = size_t(dw) * size_t(dh);
    const size_t need = (sw == dw && sh == dh ? 0 : plane) + 2 * plane;
    if (s.planes.size() < need)
        s.planes.resize(need);
    uint8_t* su = s.planes.data();
    uint8_t* sv = su + plane;
    int py = int(p.PitchY);
    if (sw != dw || sh != dh) {
        uint8_t* sy = sv + plane;
        libyuv::ScalePlane(y, py, sw, sh, sy, dw, dw, dh, libyuv::kFilterBilinear);
        y = sy;
        py = dw;
    }
    const int cw = (sw + 1) / 2, ch = (sh + 1) / 2;
    libyuv::ScalePlane(u, int(p.PitchUV), cw, ch, su, dw, dw, dh, libyuv::kFilterBilinear);
    libyuv::ScalePlane(v, int(p.PitchUV), cw, ch, sv, dw, dw, dh, libyuv::kFilterBilinear);
    return libyuv::J444ToARGB(y, py, su, dw, sv, dw, at(f, dst.left, dst.top), f.stride, dw, dh) == 0;
}

void Draw(const Frame& f, const Box& place, const Command& c, const __ZT_DEC_FRAME_S__* overlay, Scratch& s)
{
    const Box frame_box = clip(place, Box{0, 0, f.width, f.height});
    const zt_rect& r = c.rect;
    auto px = [&](float fx) { return place.left + double(fx) * place.width(); };
    auto py = [&](float fy) { return place.top + double(fy) * place.height(); };
    switch (c.kind) {
    case Command::Line:
        line(f, frame_box, px(r.left), py(r.top), px(r.right), py(r.bottom), c);
        break;
    case Command::Outline: {
        const double l = px(r.left), t = py(r.top), rr = px(r.right), b = py(r.bottom);
        line(f, frame_box, l, t, rr, t, c);
        line(f, frame_box, rr, t, rr, b, c);
        line(f, frame_box, rr, b, l, b, c);
        line(f, frame_box, l, b, l, t, c);
        break;
    }
    case Command::Solid:
        fill(f, clip(covered(r, place), frame_box), c);
        break;
    case Command::Picture:
        picture(f, frame_box, c, overlay);
        break;
    }
}

void ReadBack(const Frame& f, std::vector<uint8_t>& rgba)
{
    rgba.resize(size_t(f.width) * size_t(f.height) * 4);
    // B, G, R, A words to R, G, B, A bytes.
    libyuv::ARGBToABGR(f.argb, f.stride, rgba.data(), f.width * 4, f.width, f.height);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
}

} // namespace zt_raster
