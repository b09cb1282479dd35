/*
 * MacRenderImplView: the OpenGL 3.2 core drawing surface of the desktop
 * client's renderer (CAppleRender).
 *
 * Two ways to draw, chosen per view when it is made: OpenGL, or raster
 * (the picture scaled and converted on the CPU with libyuv, overlays drawn
 * into the frame, the frame put on the window with MIT-SHM or XPutImage;
 * ZtRasterSurface). Raster is taken where the GL is a software renderer
 * (Mesa's llvmpipe, softpipe, swrast) or none can be made, and where the
 * environment variable ZT_PLAY_RENDER is "raster"; "gl" keeps GL whatever
 * the renderer. A window whose visual takes no 32-bit RGB pixels stays GL.
 * Both draw the same pixels within rounding. A raster view asked for a
 * fisheye layout draws it through GL (the engine and its CPU dewarping live
 * in the GL view) and goes back to raster without one. A raster view puts a picture once: drawn again with the same
 * picture, place and overlays, into a window that lost nothing, it does
 * nothing.
 *
 * The native view handed in is an X11 window id (QWidget::winId() of a native
 * widget). The view adds a child window of its own to it, with a visual and
 * colormap that EGL can render to, on an X connection of its own, and follows
 * the parent's size on every render pass. With no parent, no X display or a
 * parent id that is not a window, the view renders offscreen into a
 * framebuffer object of the size set with SetFrameSize(); drawing is then
 * identical, which is what headless tests and snapshots rely on.
 *
 * Threads: Update() runs on whichever task-pool thread renders. It takes the
 * view's lock, makes the context current, draws, presents, and releases the
 * context again, so the next pass may run on another thread. The overlay
 * calls (SetColor, DrawLine, DrawRect, DrawSolidRect, DrawPicture) are made
 * from inside the draw callback, while Update() holds the lock; they take no
 * lock themselves and must not be called from anywhere else.
 *
 * The view reads its renderer's state through MacRenderViewHost, which
 * CAppleRender implements on top of its render base.
 */
#ifndef ZT_MAC_RENDER_IMPL_VIEW_H
#define ZT_MAC_RENDER_IMPL_VIEW_H

#include <cstdint>
#include <memory>
#include <vector>

#include "zt_draw_types.h"
#include "zt_frame.h"

struct _FISH_CONTROL_REQ_S_;

// What the view needs of the renderer that owns it.
class MacRenderViewHost {
public:
    virtual ~MacRenderViewHost() = default;
    // The size of the picture being drawn (the render base keeps it).
    virtual void SetPictureSize(int width, int height) = 0;
    // Proportion mode: 0 whole view, 1 picture proportion, 2 4:3, 3 16:9.
    virtual int ProportionMode() = 0;
    // Target rectangle of the picture in a view of that size, view pixels,
    // top-left origin: GetPicRectAndBltRect with window = the whole view.
    virtual void TargetRect(int view_width, int view_height, int& left, int& top, int& right,
                            int& bottom) = 0;
    // Counter bumped by every view-area (digital zoom) change.
    virtual int ViewAreaChangeCount() = 0;
    // The shown part in picture pixels; returns whether it is zoomed.
    virtual bool ViewArea(int& left, int& top, int& right, int& bottom) = 0;
    // Calls the SDK-wrapper draw callback (null, user) when one is registered.
    virtual void CallSdkwrapperDraw() = 0;
    // Decoded overlay picture of a handle 1..23, or null for an empty slot;
    // held while it is drawn.
    virtual std::shared_ptr<const __ZT_DEC_FRAME_S__> OverlayPicture(int handle) = 0;
};

class MacRenderImplView {
public:
    // How a view draws: as the process prefers (above), or one way.
    enum class Draw { Preferred, Gl, Raster };
    // Creates the view over the parent (an X11 window id as a pointer, or
    // null for an offscreen view) and adds it to the parent. Never null.
    static MacRenderImplView* initParent(void* parent_view, MacRenderViewHost* render,
                                         Draw draw = Draw::Preferred);
    ~MacRenderImplView();

    MacRenderImplView(const MacRenderImplView&) = delete;
    MacRenderImplView& operator=(const MacRenderImplView&) = delete;

    // Takes the current frame size (the parent's size, or the offscreen size)
    // and sets the viewport to it; takes the view's lock itself.
    void reshape();
    // Steps of a render pass: the caller holds the view's lock (Update and
    // reshape do). lockFocus and ensureGLContext make the context current.
    void lockFocus();
    void prepareOpenGL();
    void clearGLContext();
    void ensureGLContext();
    void drawRect();

    // Draws one picture and the client's overlays; 0. `picture_id` tells
    // the queued picture apart (its head's numbers; 0 when unknown, which
    // always draws).
    int Update(const __ZT_DEC_FRAME_S__* picture, uint64_t picture_id = 0);
    // A raster view scales and converts a picture that is shown later into
    // its place now, on the caller's thread (the decoding one), while the
    // picture is still in the caches, into a frame of its own that the pass
    // showing it puts on the window as it is. Made for the frame size, place and part of the last pass: a
    // resize, zoom or proportion change since draws from the picture again.
    // `epoch` changes whenever the caller throws away the pictures it held:
    // what was made for them goes. Nothing for a GL view, a hidden one, or
    // beyond a memory budget per view. Takes no lock the render pass holds
    // while it draws.
    void Prepare(const __ZT_DEC_FRAME_S__* picture, uint64_t picture_id, uint32_t epoch);
    // Pictures the view showed from what Prepare made (tests).
    int FramesFromPrepared() const;
    int FishSetMode(int mode);
    int FishControl(_FISH_CONTROL_REQ_S_* request);
    int WindowInZoomStatus();

    int SetColor(const zt_color* color);
    int DrawLine(const zt_rect* lines, int count);
    int DrawRect(const zt_rect* rects, int count);
    int DrawSolidRect(const zt_rect* rects, int count, float alpha);
    int DrawPicture(int handle, const zt_rect* rect, float alpha);
    int DrawHollowCircle(const zt_rect* rects, int count);
    int DrawText(const char* text, const zt_rect* rect);
    int UploadPictureFromMemory(const char* png, int length);
    int DeletePicture(int handle);

    // Size of an offscreen view (stands for the bounds of a parent it lacks).
    void SetFrameSize(int width, int height);
    // True when drawing goes to a child window, false when offscreen.
    bool IsWindowed() const;
    // The child window id (0 when offscreen).
    unsigned long NativeWindow() const;
    // Whether it draws raster now (false once moved to GL).
    bool DrawsRaster() const;
    // Frames a raster view has put on its window or kept offscreen.
    int FramesPut() const;
    // Exposes of the child window and resizes of the parent; takes the
    // view's lock. The hook rules are ZtGlSurface's.
    void SetRedrawHook(void (*hook)(void* user), void* user);
    // Keeps a copy of every finished frame for ReadLastFrame (tests, snapshots).
    void EnableReadBack(bool on);
    // The last drawn frame as RGBA rows, top row first; false when none.
    // Like SetFrameSize and IsWindowed it takes the view's lock: never call
    // it from the draw callback.
    bool ReadLastFrame(std::vector<uint8_t>& rgba, int& width, int& height);

    struct Impl;

private:
    MacRenderImplView();
    std::unique_ptr<Impl> impl_;
};

#endif
