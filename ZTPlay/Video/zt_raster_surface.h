/*
 * ZtRasterSurface: where a view draws when it converts and scales pictures
 * on the CPU instead of through GL (on a software GL renderer the GL path
 * costs about as much again as the decoding).
 *
 * Windowed: like ZtGlSurface, a child window of the client's window on one
 * of the player's X connections (zt_x), kept at the parent's size; frames
 * go to it with MIT-SHM where the server offers it, XPutImage otherwise.
 * Once the parent is gone the surface carries on offscreen.
 *
 * Offscreen: with no parent, no X display or a parent id that is no window,
 * frames stay in memory at the size set with SetOffscreenSize().
 *
 * Frames are 32-bit pixels, B, G, R, X in memory (libyuv's ARGB), rows top
 * first, `Stride()` bytes apart.
 *
 * Not thread-safe: the owner serialises every call with its own lock. The
 * expose hook rules are ZtGlSurface's.
 */
#ifndef ZT_RASTER_SURFACE_H
#define ZT_RASTER_SURFACE_H

#include <cstdint>
#include <memory>

class ZtRasterSurface {
public:
    // A windowed surface over the parent, else an offscreen one. Null when
    // the parent's window takes no 32-bit B, G, R pixels (the caller draws
    // with GL then).
    static std::unique_ptr<ZtRasterSurface> Create(unsigned long parent_window);
    ~ZtRasterSurface();
    ZtRasterSurface(const ZtRasterSurface&) = delete;
    ZtRasterSurface& operator=(const ZtRasterSurface&) = delete;

    // Follows the parent's size and viewability (asked of the server only
    // after the watch saw the parent or one of its ancestors change, or our
    // window exposed) and resizes the child and the frame to it; notices a
    // parent that is gone and moves offscreen; waits until the server has
    // taken the frame put before. Gives the size to draw at (0 x 0: nothing
    // to draw into).
    void FollowParent(int& width, int& height);
    void SetOffscreenSize(int width, int height);
    // After FollowParent: the frame of that size, or null without one. The
    // frame keeps what was drawn into it until the size changes.
    uint8_t* Frame();
    int Stride() const;
    // Puts the frame on the window (nothing offscreen).
    void Present();

    // Pixels of the frame's size and kind that the owner fills on another
    // thread and then makes the frame with SwapIn, so a picture drawn ahead
    // is put with no copy. Made and dropped only where the surface is used
    // (they hold its X connection's resources), and dropped before it.
    class Buffer {
    public:
        ~Buffer();
        uint8_t* Pixels() const { return pixels_; }
        int Stride() const { return stride_; }
        int Width() const { return width_; }
        int Height() const { return height_; }

    private:
        friend class ZtRasterSurface;
        Buffer() = default;
        struct Parts;
        std::unique_ptr<Parts> parts_;
        uint8_t* pixels_ = nullptr;
        int stride_ = 0, width_ = 0, height_ = 0;
    };
    // After FollowParent: a new buffer of the frame's size, or null.
    std::unique_ptr<Buffer> NewBuffer();
    // Whether SwapIn would take the buffer now (its size and kind).
    bool Takes(const Buffer& buffer) const;
    // After FollowParent (so the server is done with the frame): the buffer
    // becomes the frame and the frame the buffer. False, nothing changed,
    // for a buffer of another size or kind.
    bool SwapIn(Buffer& buffer);

    bool IsWindowed() const;
    bool IsHidden() const;
    unsigned long ChildWindow() const;
    // True once after the window lost its pixels or the parent was resized.
    bool TakeExposed();
    void SetExposeHook(void (*hook)(void* user), void* user);
    // Whether frames go through shared memory (tests).
    bool UsesSharedMemory() const;

    struct Impl;

private:
    explicit ZtRasterSurface(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

#endif
