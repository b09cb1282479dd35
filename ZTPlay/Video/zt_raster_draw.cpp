#include "Video/zt_raster_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// Where the GL view's linear sampling puts target pixel i of `to` in a
// source of `from` pixels: the pixel left of (or above) its centre and the
// weight (0..256) of the one after it, clamped at the edges.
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

bool have_avx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
#else
    return false;
#endif
}

// One row of target pixels from a row of source pixels padded by at least
// one byte: each a blend of the two source pixels its column names.
void filter_columns(const uint8_t* row, const int32_t* at, const int32_t* weight, uint8_t* out, int begin, int end)
{
    for (int x = begin; x < end; ++x) {
        const int32_t w = weight[x] >> 16;
        const uint8_t* p = row + at[x];
        out[x] = uint8_t((p[0] * (256 - w) + p[1] * w + 128) >> 8);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Eight target pixels of a row. Four neighbouring columns read at most 16
// source bytes (the table is only used when they do): one unaligned load
// per four columns and a byte shuffle put each column's two source pixels
// side by side as 16-bit values, multiplied by the column's two weights.
__attribute__((target("avx2"))) inline __m256i eight_columns(const uint8_t* row, int32_t first, int32_t second,
                                                             __m256i mask, __m256i weights)
{
    const __m256i v =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + first))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + second)), 1);
    const __m256i sum = _mm256_madd_epi16(_mm256_shuffle_epi8(v, mask), weights);
    return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(128)), 8);
}

template <typename T> __attribute__((target("avx2"))) inline __m256i load256(const T* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// `N` rows of the same width filtered by one table (a picture's two chroma
// rows): each step's table entries are read once for all of them.
template <int N>
__attribute__((target("avx2"))) int filter_columns_avx2(const uint8_t* const (&rows)[N], const Scratch::Columns& c,
                                                        uint8_t* const (&outs)[N], int width)
{
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const int32_t* base = c.group_base.data();
    const uint8_t* masks = c.group_masks.data();
    const int32_t* weights = c.weights.data();
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const int g = x / 4;
        const __m256i m0 = load256(masks + size_t(g) * 16), m1 = load256(masks + size_t(g + 2) * 16);
        const __m256i m2 = load256(masks + size_t(g + 4) * 16), m3 = load256(masks + size_t(g + 6) * 16);
        const __m256i w0 = load256(weights + x), w1 = load256(weights + x + 8);
        const __m256i w2 = load256(weights + x + 16), w3 = load256(weights + x + 24);
        for (int k = 0; k < N; ++k) {
            const uint8_t* row = rows[k];
            const __m256i a = eight_columns(row, base[g], base[g + 1], m0, w0);
            const __m256i b = eight_columns(row, base[g + 2], base[g + 3], m1, w1);
            const __m256i d = eight_columns(row, base[g + 4], base[g + 5], m2, w2);
            const __m256i e = eight_columns(row, base[g + 6], base[g + 7], m3, w3);
            // 32 values of 0..255 in 32-bit lanes to bytes, in order.
            const __m256i ab = _mm256_packus_epi32(a, b); // a0-3 b0-3 | a4-7 b4-7
            const __m256i de = _mm256_packus_epi32(d, e);
            const __m256i bytes = _mm256_packus_epi16(ab, de); // a0-3 b0-3 d0-3 e0-3 | a4-7 ...
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(outs[k] + x), _mm256_permutevar8x32_epi32(bytes, order));
        }
    }
    for (; x + 16 <= width; x += 16) {
        const int g = x / 4;
        const __m256i m0 = load256(masks + size_t(g) * 16), m1 = load256(masks + size_t(g + 2) * 16);
        const __m256i w0 = load256(weights + x), w1 = load256(weights + x + 8);
        for (int k = 0; k < N; ++k) {
            const __m256i a = eight_columns(rows[k], base[g], base[g + 1], m0, w0);
            const __m256i b = eight_columns(rows[k], base[g + 2], base[g + 3], m1, w1);
            const __m256i words = _mm256_packus_epi32(a, b);
            const __m256i bytes = _mm256_packus_epi16(words, words);
            const __m256i ordered = _mm256_permutevar8x32_epi32(bytes, order);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(outs[k] + x), _mm256_castsi256_si128(ordered));
        }
    }
    if (x + 8 <= width) {
        const int g = x / 4;
        const __m256i m0 = load256(masks + size_t(g) * 16), w0 = load256(weights + x);
        for (int k = 0; k < N; ++k) {
            const __m256i a = eight_columns(rows[k], base[g], base[g + 1], m0, w0);
            const __m256i words = _mm256_packus_epi32(a, a);
            const __m256i bytes = _mm256_packus_epi16(words, words);
            const __m256i ordered = _mm256_permutevar8x32_epi32(bytes, order);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(outs[k] + x), _mm256_castsi256_si128(ordered));
        }
        x += 8;
    }
    return x;
}
#endif

// The columns of `N` blended rows of one width into target rows.
template <int N>
void filter_rows(const uint8_t* const (&rows)[N], const Scratch::Columns& c, uint8_t* const (&outs)[N], int width)
{
    int done = 0;
#if defined(__x86_64__) || defined(__i386__)
    done = filter_columns_avx2<N>(rows, c, outs, width);
#endif
    for (int k = 0; k < N; ++k)
        filter_columns(rows[k], c.at.data(), c.weights.data(), outs[k], done, width);
}

// The whole ratios libyuv has row functions of its own for (halves,
// quarters, three quarters, three eighths, doubling). Its other
// enlargements filter the columns a pixel or two a step (a chroma plane
// filtered up to a tile's pixels cost five times the table's luma) and
// sample off the pixel centres (up to a third of a pixel here): the table
// takes them.
bool whole_ratio(int sw, int sh, int dw, int dh)
{
    return (dw == sw && dh == sh) || (2 * dw == sw && 2 * dh == sh) || (4 * dw == sw && 4 * dh == sh) ||
           (4 * dw == 3 * sw && 4 * dh == 3 * sh) || (8 * dw == 3 * sw && 8 * dh == 3 * sh) ||
           (dw == 2 * sw && dh == 2 * sh);
}

// The column and row tables for scaling `sw`×`sh` to `dw`×`dh`; false when
// the columns cannot be filtered from them (shrunk more than four times
// over, or no vector unit for the table).
bool make_tables(int sw, int sh, int dw, int dh, Scratch::Columns& c)
{
    if (c.from != sw || c.to != dw || int(c.at.size()) != dw) {
        c.at.resize(size_t(dw));
        c.weights.resize(size_t(dw));
        for (int x = 0; x < dw; ++x) {
            int32_t at = 0, w = 0;
            sample_at(x, sw, dw, at, w);
            c.at[size_t(x)] = at;
            // The multipliers of the pixel and of the one after it, as the
            // two 16-bit halves the vector loop multiplies with.
            c.weights[size_t(x)] = (256 - w) | w << 16;
        }
        // Per four columns: where their source bytes start and the shuffle
        // that picks each column's two pixels out of the 16 read there.
        const int groups = dw / 4;
        c.group_base.assign(size_t(groups), 0);
        c.group_masks.assign(size_t(groups) * 16, 0x80);
        c.shuffled = true;
        for (int g = 0; g < groups && c.shuffled; ++g) {
            const int32_t first = c.at[size_t(g) * 4];
            c.group_base[size_t(g)] = first;
            for (int k = 0; k < 4; ++k) {
                const int32_t off = c.at[size_t(g) * 4 + size_t(k)] - first;
                if (off + 1 > 15) {
                    c.shuffled = false;
                    break;
                }
                c.group_masks[size_t(g) * 16 + size_t(k) * 4] = uint8_t(off);
                c.group_masks[size_t(g) * 16 + size_t(k) * 4 + 2] = uint8_t(off + 1);
            }
        }
        c.from = sw;
        c.to = dw;
    }
    if (!c.shuffled || !have_avx2())
        return false;
    if (c.rows_from != sh || c.rows_to != dh || int(c.row_at.size()) != dh) {
        c.row_at.resize(size_t(dh));
        c.row_weight.resize(size_t(dh));
        for (int y = 0; y < dh; ++y)
            sample_at(y, sh, dh, c.row_at[size_t(y)], c.row_weight[size_t(y)]);
        c.rows_from = sh;
        c.rows_to = dh;
    }
    return true;
}

// Where a plane's target rows come from: a plane of the target's size (the
// picture's own, or one libyuv scaled whole), or the source blended and
// filtered a row at a time.
struct PlaneRows {
    const uint8_t* plane = nullptr;
    size_t stride = 0;
    const Scratch::Columns* c = nullptr;
    int sw = 0, sh = 0;
};

// Source row `y` of a plane the tables scale, blended vertically by
// libyuv at the target row's centre.
const uint8_t* blend_row(const PlaneRows& p, int y, uint8_t* blend)
{
    const Scratch::Columns& c = *p.c;
    const int32_t at = c.row_at[size_t(y)], w = c.row_weight[size_t(y)];
    const uint8_t* r0 = p.plane + size_t(at) * p.stride;
    const int w8 = std::min(255, w);
    // The bytes past the row are read only with weight 0 and by the vector
    // loads of the last columns, so they need no copy of the last pixel.
    if (w8 == 0 || at + 1 >= p.sh)
        std::memcpy(blend, r0, size_t(p.sw));
    else
        libyuv::InterpolatePlane(r0, int(p.stride), r0 + p.stride, int(p.stride), blend, p.sw, p.sw, 1, w8);
    return blend;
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
    const int cw = (sw + 1) / 2, ch = (sh + 1) / 2;
    // Chroma is filtered up to every pixel, as the GL view's texture
    // sampling does (a nearest chroma would put colour edges half a chroma
    // sample away from where the GL view has them). Planes the tables scale
    // are made a row at a time and converted at once, while the rows are in
    // the first-level cache: a window's three full-size planes are larger
    // than the second-level one.
    PlaneRows rows[3];
    const uint8_t* from[3] = {y, u, v};
    const size_t pitch[3] = {p.PitchY, p.PitchUV, p.PitchUV};
    int whole = 0;
    for (int k = 0; k < 3; ++k) {
        const int w = k ? cw : sw, h = k ? ch : sh;
        Scratch::Columns& c = s.columns[k ? 1 : 0];
        rows[k].plane = from[k];
        rows[k].stride = pitch[k];
        rows[k].sw = w;
        rows[k].sh = h;
        if (w == dw && h == dh)
            continue;
        if (!whole_ratio(w, h, dw, dh) && make_tables(w, h, dw, dh, c))
            rows[k].c = &c;
        else
            ++whole;
    }
    const size_t plane = size_t(dw) * size_t(dh);
    if (s.planes.size() < plane * size_t(whole))
        s.planes.resize(plane * size_t(whole));
    uint8_t* next = s.planes.data();
    for (int k = 0; k < 3; ++k) {
        PlaneRows& r = rows[k];
        if (r.c || (r.sw == dw && r.sh == dh))
            continue;
        libyuv::ScalePlane(r.plane, int(r.stride), r.sw, r.sh, next, dw, dw, dh, libyuv::kFilterBilinear);
        r.plane = next;
        r.stride = size_t(dw);
        next += plane;
    }
    // The last source pixel read with weight 0 and the 16-byte reads of the
    // last columns stay inside the blend buffers (luma's, or chroma's two).
    const size_t blend_size = size_t(sw) + 16 + size_t(cw) + 16;
    if (s.row.size() < blend_size)
        s.row.resize(blend_size);
    // Rows are converted a few at a time: one call and one short tail a
    // band, and a band as one long row where its rows lie end to end.
    const int band = std::max(1, std::min(dh, 4096 / dw));
    const size_t band_plane = size_t(band) * size_t(dw);
    if (s.target_rows.size() < 3 * band_plane)
        s.target_rows.resize(3 * band_plane);
    uint8_t* const blend[2] = {s.row.data(), s.row.data() + size_t(cw) + 16};
    uint8_t* const out[3] = {s.target_rows.data(), s.target_rows.data() + band_plane,
                             s.target_rows.data() + 2 * band_plane};
    // Chroma's two planes share their size, pitch and so their way.
    const bool luma_rows = rows[0].c != nullptr, chroma_rows = rows[1].c != nullptr;
    uint8_t* argb = at(f, dst.left, dst.top);
    for (int first = 0; first < dh; first += band) {
        const int n = std::min(band, dh - first);
        for (int j = 0; j < n; ++j) {
            const int i = first + j;
            if (luma_rows) {
                const uint8_t* const luma[1] = {blend_row(rows[0], i, blend[0])};
                uint8_t* const to[1] = {out[0] + size_t(j) * size_t(dw)};
                filter_rows<1>(luma, *rows[0].c, to, dw);
            }
            if (chroma_rows) {
                const uint8_t* const chroma[2] = {blend_row(rows[1], i, blend[0]), blend_row(rows[2], i, blend[1])};
                uint8_t* const to[2] = {out[1] + size_t(j) * size_t(dw), out[2] + size_t(j) * size_t(dw)};
                filter_rows<2>(chroma, *rows[1].c, to, dw);
            }
        }
        const uint8_t* r[3];
        int pitch_of[3];
        for (int k = 0; k < 3; ++k) {
            const bool made = k ? chroma_rows : luma_rows;
            r[k] = made ? out[k] : rows[k].plane + size_t(first) * rows[k].stride;
            pitch_of[k] = made ? dw : int(rows[k].stride);
        }
        if (libyuv::J444ToARGB(r[0], pitch_of[0], r[1], pitch_of[1], r[2], pitch_of[2], argb, f.stride, dw, n) != 0)
            return false;
        argb += size_t(n) * size_t(f.stride);
    }
    return true;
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
