/*
 * ZtGlSurface: an OpenGL 3.2 core context (EGL on Mesa) and the place it
 * draws into, standing for what an NSOpenGLView gets from AppKit.
 *
 * Windowed: the parent is an X11 window id of the client (QWidget::winId()
 * of a native widget). On one of the player's own X connections (zt_x,
 * shared by all surfaces) the surface adds a child window with a
 * visual and colormap that EGL can render to, and keeps it at the parent's
 * size (FollowParent). X errors on that connection never end the process:
 * the parent belongs to someone else and may be destroyed at any time. Once
 * the parent is gone the surface carries on offscreen.
 *
 * Offscreen: with no parent, no X display or a parent id that is no window,
 * the context draws into a framebuffer object of the size set with
 * SetOffscreenSize(); pixels are the same as in a window, so headless tests
 * and snapshots can read them back.
 *
 * Contexts are OpenGL 3.2 core unless a compatibility profile is asked for.
 *
 * Expose hook: a windowed surface whose owner sets one hears when its child
 * window was exposed (its pixels lost under another window) or its parent
 * was resized. The hook runs on the player's X watch thread; it may only
 * note that a redraw is wanted (no drawing, no surface calls, no lock that
 * a thread destroying the surface may hold). Once SetExposeHook(null) or the
 * destructor returns, the hook is not running and is not called again.
 *
 * Not thread-safe: the owner serialises every call with its own lock. The
 * context may be made current on any thread, but must be released before
 * another thread makes it current.
 */
#ifndef ZT_GL_SURFACE_H
#define ZT_GL_SURFACE_H

#include <cstdint>
#include <memory>
#include <vector>

class ZtGlSurface {
public:
    struct Options {
        // A compatibility-profile context (fixed-function drawing) instead
        // of the 3.2 core one.
        bool compatibility = false;
        // Windowed swap interval; the player paces itself, so 0 by default.
        int swap_interval = 0;
    };
    // Settles what the GL driver reads once per display, before the first
    // one is opened: with Mesa's software renderer, each display rasterizes
    // on the thread that draws instead of waking a thread per core for each
    // small draw (LP_NUM_THREADS, unless the user set it). Called by the
    // library's init on the client's main thread; the first surface calls
    // it too, for callers that never run the init.
    static void PrepareDriver();
    // Whether the GL the player would draw with is a software renderer
    // (Mesa's llvmpipe, softpipe or swrast), or none can be made at all.
    // Asked once per process, on a thread of its own.
    static bool IsSoftwareRenderer();
    // Loads the GL driver for the process without making a context, as a
    // GL view does: a process whose views draw raster while its toolkit
    // loads and unloads the same driver would otherwise end with code of
    // it gone from under the leak checker's exit scan.
    static void KeepDriverLoaded();
    // Null only when no such context can be made at all.
    static std::unique_ptr<ZtGlSurface> Create(unsigned long parent_window);
    static std::unique_ptr<ZtGlSurface> Create(unsigned long parent_window, const Options& options);
    ~ZtGlSurface();
    ZtGlSurface(const ZtGlSurface&) = delete;
    ZtGlSurface& operator=(const ZtGlSurface&) = delete;

    // Binds the context to the calling thread; offscreen also binds the
    // framebuffer object.
    bool MakeCurrent();
    // Unbinds the context from the calling thread, putting back a desktop GL
    // context of someone else that MakeCurrent found current there.
    void Release();
    // Before MakeCurrent, with the context current nowhere: follows the
    // parent's size (asked of the server only after the X watch saw the
    // parent or an ancestor change) and resizes the child window to it;
    // notices a parent that is gone and moves offscreen. Gives the size to draw at (0 x 0
    // when there is nothing to draw into).
    void FollowParent(int& width, int& height);
    // Size of the offscreen framebuffer (applied at the next MakeCurrent or
    // FollowParent).
    void SetOffscreenSize(int width, int height);
    // Context current: shows the frame (swap) or finishes it (offscreen).
    void Present();
    // Context current, before Present: the frame as RGBA rows, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgba, int width, int height);

    bool IsWindowed() const;
    // After FollowParent: the parent window is not viewable (unmapped, or
    // inside one that is), so nothing drawn now would be seen. Mapping it
    // again exposes the child window (the expose hook hears of it).
    bool IsHidden() const;
    // The EGL context (what a draw callback gets as its context object).
    void* NativeContext() const;
    // The child window id, 0 when offscreen.
    unsigned long ChildWindow() const;
    // See above; null removes it. Does nothing for an offscreen surface.
    void SetExposeHook(void (*hook)(void* user), void* user);

    struct Impl;

private:
    explicit ZtGlSurface(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

#endif
