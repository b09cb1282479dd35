// Drawing one frame of a fisheye layout into the host's viewport.
#pragma once

#include "Video/fisheye/fish_matrix.h"
#include "Video/fisheye/fish_types.h"

#include <vector>

// What the host lends the engine for a frame: its plane textures (Y, U, V)
// and the height of its window (for the initial-angle frame).
struct FishHostInfo {
    uint32_t textures[3] = {1, 2, 3};
    int windowHeight = 0;
};

// The colour of each view's outline and frame, by view number.
extern const float g_vColor[9][4];

void ZT_GL_Build(ztFISH_SAHDER_S* shader);
void ZT_GL_Release(ztFISH_SAHDER_S* shader);

// Pipeline and texture matrix of one view; the roaming record is written
// while a transition runs, and a cylinder's morph goes into the transition.
// *cull is set when the view turns back-face culling on (the VR bowl).
void ZT_FISH_ROTMATRIX(Pipeline* p, Matrix4f* texMatrix, ztFISH_ROAM_PARA_S* roam, ztFISHEYE_DYNAMIC_S* dyn,
                       uint32_t mount, float initAngle, bool* cull = nullptr);
// Pipeline of one PTZ view's outline drawn by an outline program.
void ZT_FISH_ROTMATRIX_RANGE(Pipeline* p, const ztFISH_ROAM_PARA_S* roam, uint32_t mount, int program);

// One draw of a frame, as the GL path issues it and the CPU path rasterises
// it: every field is a number so two frames' lists compare bytewise.
enum { FISH_DRAW_VIEW = 0, FISH_DRAW_FLAT = 1, FISH_DRAW_FRAME = 2, FISH_DRAW_OUTLINE = 3 };
struct FishDraw {
    int32_t kind;
    int32_t program;
    int32_t vx, vy, vw, vh; // viewport, GL window pixels (origin bottom-left)
    int32_t first, count;   // indices: grid indices of a view, a ring of an outline
    int32_t cull;           // back faces culled
    int32_t pad;
    Matrix4f pos;           // mRotPos
    Matrix4f tex;           // mRotText of a view
    float para[4];          // fVec4Para of a view
    float cylind, mountMode;
    float color[4];
    float mountSign, k, rangeType, pad2;
};

// The draws of one frame of a dewarped layout: steps the transition and the
// cylinder morph in the parameter set exactly once per call.
void ZT_FISH_Plan(const ztEGL_INFO_S* target, ztFISHEYE_ATTR_S* attr, const ztFISHEYE_INITANGLE_S* initAngle,
                  const FishHostInfo& host, const timeval& now, std::vector<FishDraw>& draws);
// The draw of a flat layout (0, 13, 25, 33).
void ZT_FISH_PlanFlat(const ztEGL_INFO_S* target, const ztFISHEYE_ATTR_S* attr, std::vector<FishDraw>& draws);

void ZT_FISH_Render(ztFISH_SAHDER_S* shader, const ztEGL_INFO_S* target, ztFISHEYE_ATTR_S* attr,
                    const ztFISHEYE_INITANGLE_S* initAngle, ztIMAGE_S* image, ztFISH_OUT_INFO_S* out,
                    const FishHostInfo& host, const timeval& now);
void ZT_FISH_Flip(ztFISH_SAHDER_S* shader, const ztEGL_INFO_S* target, ztFISHEYE_ATTR_S* attr, ztIMAGE_S* image,
                  ztFISH_OUT_INFO_S* out, const FishHostInfo& host);
