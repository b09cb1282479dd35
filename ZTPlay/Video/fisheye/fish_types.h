// Records of the fisheye dewarping engine: layouts, views, their parameter
// sets and what the host hands in per picture.
#pragma once

#include <cstdint>
#include <sys/time.h>

#include "zt_fisheye.h"

enum { FISH_COMB_COUNT = 41, FISH_COMB_NONE = 41, FISH_MAX_VIEWS = 9, FISH_MODEL_KINDS = 11 };

// Mount modes (ztFISHEYE_MOUNT_MODE_E).
enum { FISH_MOUNT_CEILING = 0, FISH_MOUNT_DESKTOP = 1, FISH_MOUNT_WALL = 2, FISH_MOUNT_FOURTH = 3, FISH_MOUNT_INVALID = 4 };

// Model kinds (ztFISHEYE_MODEL_E): 0-5 views, the rest meshes of the renderer.
enum {
    FISH_KIND_PTZ = 0,
    FISH_KIND_WALL_PANO = 1,
    FISH_KIND_PANO_360 = 2,
    FISH_KIND_CYLINDER = 3,
    FISH_KIND_VR = 4,
    FISH_KIND_CIRCLE = 5,
    FISH_KIND_OUTLINE = 6,
    FISH_KIND_FRAME = 7,
    FISH_KIND_NONE = 8,
    FISH_KIND_QUAD = 9,
    FISH_KIND_QUAD2 = 10
};

// Outline programs (ztFISH_PROGRAM_E).
enum { FISH_PROG_DEWARP = 0, FISH_PROG_OVER_CIRCLE = 1, FISH_PROG_OVER_PANO = 2, FISH_PROG_OVER_WALL = 3,
       FISH_PROG_FRAME = 4, FISH_PROG_FLAT = 5 };

struct ztOrthoProjInfo_S {
    float l, r, b, t, n, f;
};

struct ztPersProjInfo {
    float fov, width, height, zNear, zFar;
};

struct ztFISH_ROAM_PARA_S {
    float pan, tilt, zoom;
};

struct FISHEYE_VIEW_S {
    uint32_t kind;
    float pan, tilt, zoom;
    uint8_t full;
    float x, y, w, h; // 0..1 of the window, origin bottom-left
    ztOrthoProjInfo_S ortho;
    float rot;
};

struct ztFISH_MOVE_S {
    int32_t type;
    float k;
    float speed;
    int8_t cruiseView; // view + 1 that scans, 0 none
    int8_t moveView;   // view + 1 the held button moves, 0 none
    uint8_t hold;
};

struct ztFISHEYE_DYNAMIC_S {
    FISHEYE_VIEW_S from;
    FISHEYE_VIEW_S to;
    float t;
    uint8_t noCull;
    uint8_t active;
};

struct FISH_SNAP_ENTRY_S {
    char path[256];
    int32_t type;
    uint8_t requested;
    uint8_t toggled;
};

struct ztFISHEYE_ATTR_S {
    uint32_t mount;
    uint32_t comb;
    uint8_t count;
    uint8_t current;
    FISHEYE_VIEW_S views[FISH_MAX_VIEWS];
    ztFISH_MOVE_S move;
    uint32_t rangeProgram;
    uint8_t overlay;
    uint32_t panoKind;
    timeval lastActivity;
    uint8_t hasPano;
    uint8_t highlight;
    uint8_t panoIndex;
    ztFISHEYE_DYNAMIC_S transition;
    FISH_SNAP_ENTRY_S snaps[FISH_MAX_VIEWS];
};

struct ztFISH_INTRIC_PARA_S {
    float a, b, c; // carried, not used by the dewarping
    float initAngle;
    int32_t reserved;
};

struct ztFISHEYE_INITANGLE_S {
    uint8_t enable;
    float x, y, w, h; // pixels, origin top-left of the host window
    float angle;
    int32_t mount;
};

struct ztEGL_INFO_S {
    int32_t width, height, x, y;
};

struct ztFISH_RENDER_RANGE_S {
    float x, y, w, h;
};

struct ztIMAGE_S {
    int32_t ePixFormat;
    int32_t eFrameFormat;
    void* pDataAddr[3];
    uint32_t u32PhyAddr[3];
    int32_t width[3];
    int32_t height[3];
    int32_t stride[3];
    int32_t timeRef;
    void* pPrivate;
    char resvd[4];
};

// A picture's three planes for the CPU dewarping: Y of width x height, U and
// V of (width + 1) / 2 x (height + 1) / 2, each with its own pitch in bytes.
struct ztFISH_PLANES_S {
    uint8_t* data[3];
    int32_t pitch[3];
    int32_t width, height;
};

struct ztFISH_OUT_INFO_S {
    int32_t imgNum;
    ztIMAGE_S stFishImgOut[9];
    char resvd[4];
};

// One mouse event as the control object gets it.
struct ztFISHEYE_CTRL_INFO_S {
    float winW, winH; // render rectangle
    float x, y;       // pixels from its top-left
    float delta;
    int32_t view;
    uint8_t press;
    uint8_t dblClick;
};

// The engine's GL objects.
struct ztFISH_SAHDER_S {
    uint32_t program[6];
    int32_t p0Map, p0Postion, p0RotPos, p0RotText, p0Vec4Para, p0CylindPara, p0MountMode;
    int32_t rMap[5], rPostion[5], rRotPos[5], rColor[5], rMount[5], rK[5], rRangeType[5]; // programs 1-4
    int32_t p5Map, p5Postion, p5RotPos;
    int32_t p0SamplerY, p0SamplerU, p0SamplerV;
    int32_t p5SamplerY, p5SamplerU, p5SamplerV;
    uint32_t vao; // our own, so the host's vertex arrays keep their state
    uint32_t vbo[FISH_MODEL_KINDS];
    uint32_t ibo[FISH_MODEL_KINDS];
    uint32_t shaders[12];
};
