/*
 * Computes the vertex and index lists of the dewarping meshes and uploads the pair that a model
 * kind needs. The vertex builders emit six floats per vertex in row order and the index builders
 * address those vertices by position, so grid size and row order must agree on both sides.
 * fish_raster.cpp calls the same builders to draw without GL, so a change to a mesh reaches both
 * paths.
 */
#include "Video/fisheye/fish_mesh.h"

#include <cmath>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "Video/opengl_common.h"

namespace {
const float kPiF = 3.1415925f;

void push6(std::vector<float>& v, float a, float b, float c, float d, float e, float f)
{
    v.insert(v.end(), {a, b, c, d, e, f});
}

// The two triangles of a quad whose corners are v (first row, first
// column), v + down (next row) and v + right (next column), in the grid's
// winding.
void quad(std::vector<uint16_t>& out, int v, int down, int right)
{
    // The largest grid index is 100 * 101 + 100 = 10200, so the narrowing to 16 bits loses
    // nothing.
    out.insert(out.end(), {uint16_t(v), uint16_t(v + down), uint16_t(v + down + right), uint16_t(v),
                           uint16_t(v + down + right), uint16_t(v + right)});
}
} // namespace

std::vector<float> fishModNormal()
{
    std::vector<float> v;
    v.reserve(FISH_GRID * FISH_GRID * 6);
    for (int i = 0; i < FISH_GRID; ++i) {
        for (int j = 0; j < FISH_GRID; ++j) {
            const float a = float(i) / 100.0f * kPiF * 0.5f * 5.0f / 6.0f;
            // Columns 0 and 100 share a place but carry -pi and +pi; with one column for both, an
            // unrolled view would interpolate back across its whole width at the seam.
            const float b = float(j - 50) * 2.0f / 100.0f * kPiF;
            // 0.966 is about sin(75 degrees), which brings the rim to radius 1; row 0 collapses to
            // the axis.
            push6(v, std::sin(b) * std::sin(a) / 0.966f, std::cos(b) * std::sin(a) / 0.966f, std::cos(a), a, b, 0.0f);
        }
    }
    return v;
}

std::vector<float> fishModSphereRE()
{
    std::vector<float> v;
    v.reserve(FISH_GRID * FISH_GRID * 6);
    for (int i = 0; i < FISH_GRID; ++i) {
        for (int j = 0; j < FISH_GRID; ++j) {
            const float a = float(i - 50) / 100.0f, b = float(j - 50) / 100.0f;
            const float theta = std::atan2(std::sqrt(a * a + b * b), 1.0f);
            const float phi = std::atan2(b, a);
            // cos(phi) * sin(theta) equals a / sqrt(a * a + b * b + 1), so the direction has
            // length 1. At the centre atan2(0, 0) gives 0 and the result is (0, 0, 1).
            push6(v, b, a, 0.0f, std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta));
        }
    }
    return v;
}

std::vector<float> fishModRectRE()
{
    std::vector<float> v;
    const float c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& p : c)
        push6(v, p[0], p[1], 0.0f, p[0], p[1], 0.0f);
    return v;
}

std::vector<uint16_t> fishModIndexBuffer()
{
    std::vector<uint16_t> out;
    out.reserve(FISH_GRID_INDICES);
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            quad(out, i * FISH_GRID + j, FISH_GRID, 1);
    return out;
}

std::vector<uint16_t> fishModIndexBufferRange()
{
    std::vector<uint16_t> out;
    out.reserve(4 * FISH_RING_INDICES);
    // Each ring has 4 * 100 quads, or 2400 indices, whatever its width, so ring n starts at index
    // 2400 * n. The bands overlap at the corners.
    for (int b : {1, 2, 6, 8}) {
        for (int k = 0; k < 100; ++k) // top band: rows 0..b
            quad(out, k, b * FISH_GRID, 1);
        for (int k = 0; k < 100; ++k) // bottom band: rows 100-b..100
            quad(out, (100 - b) * FISH_GRID + k, b * FISH_GRID, 1);
        for (int k = 0; k < 100; ++k) // left band: columns 0..b
            quad(out, k * FISH_GRID, FISH_GRID, b);
        for (int k = 0; k < 100; ++k) // right band: columns 100-b..100
            quad(out, k * FISH_GRID + 100 - b, FISH_GRID, b);
    }
    return out;
}

void ZT_FISHMODE_SET(int kind, uint32_t& vbo, uint32_t& ibo, const ztFISH_INTRIC_PARA_S*)
{
    // An unknown kind leaves both names at 0.
    vbo = ibo = 0;
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    switch (kind) {
    case FISH_KIND_PTZ:
    case FISH_KIND_WALL_PANO:
    case FISH_KIND_PANO_360:
    case FISH_KIND_CYLINDER:
    case FISH_KIND_VR:
        indices = fishModIndexBuffer();
        break;
    case FISH_KIND_CIRCLE:
        vertices = fishModNormal();
        indices = fishModIndexBuffer();
        break;
    case FISH_KIND_OUTLINE:
        vertices = fishModSphereRE();
        indices = fishModIndexBufferRange();
        break;
    case FISH_KIND_FRAME:
        vertices = fishModRectRE();
        // Corner order, for a closed outline rather than triangles.
        indices = {0, 1, 2, 3};
        break;
    case FISH_KIND_QUAD:
    case FISH_KIND_QUAD2:
        vertices = fishModRectRE();
        indices = {0, 1, 2, 2, 3, 0};
        break;
    default:
        return;
    }
    if (!vertices.empty())
        vbo = ZT_COMMON_CreateBuffer(GL_ARRAY_BUFFER, long(vertices.size() * sizeof(float)), vertices.data());
    if (!indices.empty())
        ibo = ZT_COMMON_CreateBuffer(GL_ELEMENT_ARRAY_BUFFER, long(indices.size() * sizeof(uint16_t)), indices.data());
}
