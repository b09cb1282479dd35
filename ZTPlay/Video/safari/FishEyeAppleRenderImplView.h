/*
 * FishEyeAppleRenderImplView: the fisheye view of CSafariRender (every
 * application type but the desktop client's), on an OpenGL 3.2 core context
 * of its own (EGL, in a child X window of the host's window, or offscreen).
 *
 * Update() runs on the render task and draws at once: the picture's three
 * planes go into textures of the view, which either draws them flat with its
 * own YUV program (no layout asked for yet) or lets the fisheye engine draw
 * the dewarped layout from them. FishSetMode() creates the engine on the
 * caller's thread without GL work; the engine is initialised with the next
 * drawn frame, where the context is current, and a requested layout reaches
 * the engine with the next picture. All views of this class draw one at a
 * time.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zt_frame.h"

class CSafariRender;
struct _FISH_CONTROL_REQ_S_;

class FishEyeAppleRenderImplView {
public:
    // Over the parent (an X11 window id as a pointer, or null for an
    // offscreen view); null when no OpenGL 3.2 core context can be made.
    static FishEyeAppleRenderImplView* initParent(void* parent_view, CSafariRender* render);
    ~FishEyeAppleRenderImplView(); // UnInit_

    FishEyeAppleRenderImplView(const FishEyeAppleRenderImplView&) = delete;
    FishEyeAppleRenderImplView& operator=(const FishEyeAppleRenderImplView&) = delete;

    // Uploads and draws the picture: 0 drawn, -1 failed.
    int Update(const __ZT_DEC_FRAME_S__* picture);
    // Draws the last picture again (nothing before the first).
    void drawRect();
    // 0; the layout is applied with the next picture.
    int FishSetMode(int layout);
    // The engine's answer (1 or 0), -1 before the first FishSetMode.
    int FishControl(_FISH_CONTROL_REQ_S_* request);

    // Size of an offscreen view (stands for the bounds of a parent it lacks).
    void SetFrameSize(int width, int height);
    bool IsWindowed() const;
    unsigned long NativeWindow() const;
    // Keeps a copy of every drawn frame for ReadLastFrame (tests).
    void EnableReadBack(bool on);
    bool ReadLastFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // The engine (null before the first FishSetMode), for tests.
    void* EngineForTest() const;

    struct Impl;

private:
    FishEyeAppleRenderImplView();
    std::unique_ptr<Impl> impl_;
};
