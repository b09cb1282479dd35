// The dewarping on the CPU: a frame's draws (the same list the GL path
// issues) rasterised once into a per-pixel table of source positions, then
// applied to each picture's planes by a bilinear remap. The table depends
// only on the draws and the sizes, so it is rebuilt when the layout, a view,
// the view size or the picture size changes, not per picture.
//
// The output planes are YUV 4:4:4 in BT.601 video range, chroma sampled
// per pixel as the shader does: libyuv's I444ToARGB (I444ToABGR for RGBA
// bytes) turns them into the colours of the dewarping shader.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Video/fisheye/fish_render.h"

struct FishRasterTarget;

class FishRemapTable {
public:
    FishRemapTable();
    ~FishRemapTable();
    FishRemapTable(const FishRemapTable&) = delete;
    FishRemapTable& operator=(const FishRemapTable&) = delete;

    // Rasterises the draws into a view of w x h for a picture of in's size
    // and pitches.
    void Build(const std::vector<FishDraw>& draws, int w, int h, const ztFISH_PLANES_S& in);
    // Whether Build with these arguments would give this table.
    bool Matches(const std::vector<FishDraw>& draws, int w, int h, const ztFISH_PLANES_S& in) const;
    bool Empty() const { return width_ == 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // One output plane's entries, row by row: a source offset and the
    // bilinear weights (x | y << 8, in 256ths), or the offset kSolid with
    // the value in the weights (Y; or U | V << 8 for chroma). Chroma offsets count
    // texels of the picture's U and V planes interleaved (pitch: their width).
    struct Plane {
        int width = 0, height = 0;
        int srcWidth = 0, srcHeight = 0, srcPitch = 0;
        std::vector<uint32_t> off;
        std::vector<uint16_t> frac;
    };
    static constexpr uint32_t kSolid = 0xFFFFFFFFu;
    const Plane& Luma() const { return luma_; }
    const Plane& Chroma() const { return chroma_; }

private:
    int width_ = 0, height_ = 0;
    ztFISH_PLANES_S in_{};
    std::vector<FishDraw> draws_;
    Plane luma_, chroma_;
    std::unique_ptr<FishRasterTarget> target_; // kept: a drag rebuilds every frame
};

// Applies the table: in's Y, U, V planes to out's (out's three planes are
// all of the table's size). scratch holds the interleaved chroma between
// calls. Returns false when a size or pitch differs from the table's.
bool fishRemapPlanes(const ztFISH_PLANES_S& in, const ztFISH_PLANES_S& out, const FishRemapTable& table,
                     std::vector<uint16_t>& scratch);
