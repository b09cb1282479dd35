// The fisheye engine's C interface, used by the player's views. A handle is
// one engine (CFishCorrect); fishEyeInit and fishEyeCorrect need the host's
// OpenGL 3.2 core context current, the other calls may come from any thread.
// Every call but fishEyeCreate, fishEyeRealese and fishEyeGetChn answers
// false for a null handle.
#pragma once

#include "Video/fisheye/fish_types.h"

void* fishEyeCreate();
// Destroys *handle (its inertia thread joined, its GL objects deleted: make
// the context current first when it still exists); *handle is left as it was.
void fishEyeRealese(void** handle);
bool fishEyeInit(void* handle, ztFISH_INTRIC_PARA_S* para, int comb);
// As fishEyeInit for the CPU dewarping alone: no GL context needed, and
// fishEyeCorrect draws nothing.
bool fishEyeInitPlanes(void* handle, ztFISH_INTRIC_PARA_S* para, int comb);
bool fishEyeSetMode(void* handle, int comb);
bool fishEyeGetParam(void* handle, ztFISHEYE_ATTR_S* attr);
bool fishEyeSetParam(void* handle, ztFISHEYE_ATTR_S* attr);
bool fishEyeCorrect(void* handle, ztIMAGE_S* image, ztFISH_OUT_INFO_S* out, ztFISH_RENDER_RANGE_S* range);
// The same frame on the CPU, from any thread: the picture's planes in, the
// view's planes out (Y, U and V all of the render rectangle's size, BT.601
// video range: I444ToARGB gives the shader's colours; see fish_raster.h). The remap table is rebuilt only when the layout, a
// view or a size changed. False when no layout is set or a size is wrong.
bool fishEyeCorrectPlanes(void* handle, const ztFISH_PLANES_S* in, const ztFISH_PLANES_S* out);
bool fishSetInitAngle(void* handle, ztFISHEYE_INITANGLE_S* frame);
bool fishGetInitAngle(void* handle, ztFISHEYE_INITANGLE_S* frame);
bool fishEyeUIControl(void* handle, _FISH_CONTROL_REQ_S_& request);
int fishEyeGetChn(int comb);
bool fishGetImage(void* handle, ztIMAGE_S* image);
bool ChnSelectEvent(void* handle, uint8_t& view);
bool SnapShotEvent(void* handle, int view, char* path, ztFISH_SNAPSHOT_E type);
bool PreivewControlEvent(void* handle, int, bool);

// The host's Y, U and V textures (names 1, 2 and 3 until it says).
bool fishEyeSetTextures(void* handle, const unsigned textures[3]);
// The height of the host's window in pixels (the initial-angle frame is
// placed from its top); the render rectangle's top until it says.
bool fishEyeSetWindowHeight(void* handle, int height);
