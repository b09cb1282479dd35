// CFishCorrect: one fisheye dewarping engine per view. It keeps a parameter
// set for every layout (so a layout comes back as it was left), switches
// between layouts, clamps the views' parameters and draws each frame with
// the host's OpenGL context current.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "Video/fisheye/fish_render.h"
#include "Video/fisheye/fish_types.h"

class CFishEyeCtrl;
class FishRemapTable;

// Mount mode of a layout (4 and a message for anything but 0..40).
uint32_t fishCombType2MountMode(uint32_t comb);
void fishCreateModelTable(int8_t table[FISH_COMB_COUNT][FISH_MODEL_KINDS]);
// Views of a layout 0..40 (0 otherwise).
int fishGetChn(uint32_t comb);
// Whether a layout is drawn flat (0, 13, 25, 33).
bool fishIsFlat(uint32_t comb);

class CFishCorrect {
public:
    CFishCorrect();
    ~CFishCorrect();
    CFishCorrect(const CFishCorrect&) = delete;
    CFishCorrect& operator=(const CFishCorrect&) = delete;

    // Context current: builds the programs and meshes. Without gl, only the
    // CPU dewarping (fishCorrectPlanes) is ready and no context is needed.
    bool fishCorrectInit(const ztFISH_INTRIC_PARA_S* para, uint32_t comb, bool gl = true);
    bool fishSetMode(uint32_t comb);
    void fishGetParam(ztFISHEYE_ATTR_S* attr) const;
    // 1 stored (clamped), 0 refused.
    int fishSetParam(const ztFISHEYE_ATTR_S* attr);
    void fishSetInitAngle(const ztFISHEYE_INITANGLE_S* frame);
    void fishGetInitAngle(ztFISHEYE_INITANGLE_S* frame) const;
    void fishGetEglInfo(ztEGL_INFO_S* info) const;
    // Per frame, context current.
    bool fishCorrect(ztIMAGE_S* image, ztFISH_OUT_INFO_S* out, const ztFISH_RENDER_RANGE_S* range);
    // Per frame without GL: the layout dewarped from in's planes into out's
    // (three planes of the render rectangle's size, see fish_raster.h).
    // False when no layout is set.
    bool fishCorrectPlanes(const ztFISH_PLANES_S& in, const ztFISH_PLANES_S& out);
    // How often the CPU dewarping built its table (tests).
    int TableBuilds() const;
    // The PTZ step of a frame on the current set (engine mutex held).
    void fishControlMove(ztFISHEYE_ATTR_S* attr, double dt);

    // The host's plane textures and window height.
    void SetTextures(const uint32_t textures[3]);
    void SetWindowHeight(int height);

    CFishEyeCtrl* Control() { return m_ctrl; }
    uint32_t Comb() const { return m_comb; }
    void TouchLastAction();
    const int8_t (*ModelTable() const)[FISH_MODEL_KINDS] { return m_table; }

private:
    void fishParamDefault(uint32_t comb);
    void StoreLocked(ztFISHEYE_ATTR_S& p); // clamps p in place, then stores it
    void ScanStep(ztFISHEYE_ATTR_S& a, int view, float vrRadiusDivisor);
    // The frame's time step and PTZ moves, before it is drawn (mutex held).
    void BeginFrameLocked(int x, int y, int width, int height);

    timeval m_lastAction{};
    timeval m_now{};
    uint32_t m_prevMount = FISH_MOUNT_INVALID;
    uint32_t m_mount = FISH_MOUNT_INVALID;
    uint32_t m_prevComb = FISH_COMB_NONE;
    uint32_t m_comb = FISH_COMB_NONE;
    ztFISHEYE_ATTR_S m_attrs[FISH_COMB_COUNT];
    int8_t m_table[FISH_COMB_COUNT][FISH_MODEL_KINDS];
    ztFISHEYE_INITANGLE_S m_initAngle{};
    ztFISH_INTRIC_PARA_S m_para{};
    ztEGL_INFO_S m_egl{};
    ztFISH_SAHDER_S m_shader{};
    CFishEyeCtrl* m_ctrl = nullptr;
    mutable std::mutex m_mutex;
    bool m_flat = false;
    bool m_glBuilt = false;
    bool m_ready = false; // initialised, with or without GL
    std::vector<FishDraw> m_draws;
    std::unique_ptr<FishRemapTable> m_remap;
    int m_tableBuilds = 0;
    std::vector<uint16_t> m_uvScratch;
    FishHostInfo m_host;
    bool m_hostHeightSet = false;
};
