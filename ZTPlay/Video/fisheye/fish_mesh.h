// The meshes of the dewarping, built once per engine. Every vertex is six
// floats: Map (three), then Postion (three).
#pragma once

#include <cstdint>
#include <vector>

#include "Video/fisheye/fish_types.h"

enum {
    FISH_GRID = 101,                 // vertices per row and column
    FISH_GRID_INDICES = 60000,       // 100 x 100 quads, two triangles each
    FISH_GRID_DRAWN = 59400,         // without the outermost ring of quads
    FISH_RING_INDICES = 2400,        // one outline ring
    FISH_RING_BYTES = FISH_RING_INDICES * 2
};

// The fisheye circle: 101 x 101 vertices over 0..75 degrees from the axis.
std::vector<float> fishModNormal();
// The outline mesh: unit directions through (a, b, 1), a, b in -0.5..0.5.
std::vector<float> fishModSphereRE();
// The full-viewport quad.
std::vector<float> fishModRectRE();
// Two triangles per grid cell, row by row.
std::vector<uint16_t> fishModIndexBuffer();
// Four outline rings of band width 1, 2, 6 and 8 cells, one after another.
std::vector<uint16_t> fishModIndexBufferRange();

// Builds the GL buffers of one model kind (context current); 0 where the
// kind has none.
void ZT_FISHMODE_SET(int kind, uint32_t& vbo, uint32_t& ibo, const ztFISH_INTRIC_PARA_S* para);
