// The fisheye layout dewarped on the CPU for a GL host whose GL is a
// software renderer: its per-pixel shader costs many times the remap, so
// the engine's remap (fishEyeCorrectPlanes) makes the view's pixels and GL
// only copies them into the framebuffer (a same-size blit, which Mesa's
// software drivers do as a memory copy).
//
// ZT_PLAY_RENDER=gl keeps the GL dewarping on any renderer, =raster takes
// the CPU one on any renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "zt_frame.h"

class FishCpuView {
public:
    // Whether this host's context dewarps on the CPU (decided once, with
    // the context current).
    bool Wanted();
    // Dewarps the picture with the engine into the framebuffer bound for
    // drawing, w x h pixels; context current. False when nothing was drawn
    // (no layout, or a size the engine refuses).
    bool Draw(void* engine, const __ZT_DEC_FRAME_S__* picture, int w, int h);

private:
    int wanted_ = -1;
    std::vector<uint8_t> y_, u_, v_, rgba_;
    unsigned texture_ = 0, fbo_ = 0;
    int width_ = 0, height_ = 0;
};
