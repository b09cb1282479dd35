// Drawing one frame of a fisheye layout into the host's viewport.
#pragma once

#include "Video/fisheye/fish_matrix.h"
#include "Video/fisheye/fish_types.h"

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
void ZT_FISH_ROTMATRIX(Pipeline* p, Matrix4f* texMatrix, ztFISH_ROAM_PARA_S* roam, ztFISHEYE_DYNAMIC_S* dyn,
                       uint32_t mount, float initAngle);
// Pipeline of one PTZ view's outline drawn by an outline program.
void ZT_FISH_ROTMATRIX_RANGE(Pipeline* p, const ztFISH_ROAM_PARA_S* roam, uint32_t mount, int program);

void ZT_FISH_Render(ztFISH_SAHDER_S* shader, const ztEGL_INFO_S* target, ztFISHEYE_ATTR_S* attr,
                    const ztFISHEYE_INITANGLE_S* initAngle, ztIMAGE_S* image, ztFISH_OUT_INFO_S* out,
                    const FishHostInfo& host, const timeval& now);
void ZT_FISH_Flip(ztFISH_SAHDER_S* shader, const ztEGL_INFO_S* target, ztFISHEYE_ATTR_S* attr, ztIMAGE_S* image,
                  ztFISH_OUT_INFO_S* out, const FishHostInfo& host);
