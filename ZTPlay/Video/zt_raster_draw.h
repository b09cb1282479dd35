/*
 * What the raster views draw, in 32-bit B, G, R, A frames (libyuv's ARGB):
 * the picture scaled into its place, the black around it, and the
 * client's overlays. Coverage follows the GL view's: a pixel is inside a
 * filled shape when its centre is, overlays are fractions of the
 * picture's place with y growing downwards, colours are the GL view's
 * (full-range BT.601, straight alpha over the frame).
 */
#ifndef ZT_RASTER_DRAW_H
#define ZT_RASTER_DRAW_H

#include <cstdint>
#include <vector>

#include "zt_draw_types.h"
#include "zt_frame.h"

namespace zt_raster {

struct Frame {
    uint8_t* argb;
    int stride;
    int width;
    int height;
};

// Pixels, right and bottom excluded.
struct Box {
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Box& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// Buffers kept between pictures so a steady stream allocates nothing.
struct Scratch {
    // Planes libyuv scales whole (whole ratios, or no table).
    std::vector<uint8_t> planes;
    // The bilinear scaler's column tables (source pixel and weights of each
    // target column for one source and target width), luma's and chroma's,
    // and its buffer of rows blended vertically.
    struct Columns {
        std::vector<int32_t> at;
        std::vector<int32_t> weights;
        std::vector<int32_t> group_base;  // first source pixel of each four columns
        std::vector<uint8_t> group_masks; // their byte shuffles, 16 bytes each
        bool shuffled = false;            // every four columns within 16 source bytes
        int from = 0;
        int to = 0;
        // The same for the rows: source row and weight of the next, for one
        // source and target height.
        std::vector<int32_t> row_at;
        std::vector<int32_t> row_weight;
        int rows_from = 0;
        int rows_to = 0;
    } columns[2];
    std::vector<uint8_t> row;
    // A few target rows of each plane, converted before the next are made.
    std::vector<uint8_t> target_rows;
    std::vector<uint8_t> argb;
};

// Everything of the frame outside `keep` black.
void ClearOutside(const Frame& f, const Box& keep);

// The part `src` (picture pixels) of an I420 picture scaled into `dst`.
// False for a picture or part that cannot be drawn.
bool DrawPicture(const Frame& f, const Box& dst, const __ZT_DEC_FRAME_S__& picture, Box src, Scratch& scratch);

// One overlay call of a draw callback, kept to be drawn after it.
struct Command {
    enum Kind : uint8_t { Line, Outline, Solid, Picture } kind;
    uint8_t r, g, b;
    float alpha;
    int handle;
    zt_rect rect;
    bool operator==(const Command& o) const;
};

// Draws `c` into `place` (the picture's place in the frame); a picture
// command draws `overlay` (R, G, B, A rows), which may be null.
void Draw(const Frame& f, const Box& place, const Command& c, const __ZT_DEC_FRAME_S__* overlay, Scratch& scratch);

// The frame as R, G, B, A rows without padding (what a GL read-back gives).
void ReadBack(const Frame& f, std::vector<uint8_t>& rgba);

} // namespace zt_raster

#endif
