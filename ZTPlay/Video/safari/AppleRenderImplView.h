/*
 * AppleRenderImplView: the plain picture view of CSafariRender (every
 * application type but the desktop client's), on a compatibility-profile
 * OpenGL context of its own (EGL, in a child X window of the host's window,
 * or offscreen like the desktop view).
 *
 * Update() runs on the render task: it converts the picture to packed RGB
 * and asks the main thread, through the main queue, to display it. The
 * display pass (drawRect) runs on the main thread: it draws the picture as
 * one textured rectangle (proportion mode through its position, digital
 * zoom through the projection), calls the client's draw function, and lays
 * the render base's OSD texts over it, each painted by the installed text
 * painter (zt_osd_text.h) into a texture shown at the entry's RECT (view
 * pixels, top-left origin). All views of this class draw one at a time.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zt_frame.h"

class CSafariRender;
struct _FISH_CONTROL_REQ_S_;

class AppleRenderImplView {
public:
    // Over the parent (an X11 window id as a pointer, or null for an
    // offscreen view). Never null; without any OpenGL context the view is
    // returned unattached and draws nothing.
    static AppleRenderImplView* initParent(void* parent_view, CSafariRender* render);
    ~AppleRenderImplView(); // UnInit_

    AppleRenderImplView(const AppleRenderImplView&) = delete;
    AppleRenderImplView& operator=(const AppleRenderImplView&) = delete;

    // Render task: 0, or -1 when the picture cannot be taken.
    int Update(const __ZT_DEC_FRAME_S__* picture);
    // Main thread: draws the last converted picture (the display pass).
    void drawRect();
    int FishSetMode(int mode) { return -1; }
    int FishControl(_FISH_CONTROL_REQ_S_* request) { return -1; }

    // Size of an offscreen view (stands for the bounds of a parent it lacks).
    void SetFrameSize(int width, int height);
    bool IsWindowed() const;
    unsigned long NativeWindow() const;
    // Keeps a copy of every displayed frame for ReadLastFrame (tests).
    void EnableReadBack(bool on);
    // The last displayed frame as RGBA rows, top row first; false when none.
    bool ReadLastFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // Display passes that drew a picture so far (tests wait on it).
    int DisplayCount() const;

    struct Impl;

private:
    AppleRenderImplView();
    std::shared_ptr<Impl> impl_; // shared with display requests still queued
};
