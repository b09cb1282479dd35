#include "Video/zt_raster_surface.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "Video/zt_x_player.h"

namespace {

// Whether a player connection takes MIT-SHM images: asked once per
// connection, and given up on for it after one refused attach (a server
// on another host has the extension but not our memory).
std::mutex g_shm_mutex;
std::map<Display*, bool> g_shm;

bool shm_usable(Display* x)
{
    std::lock_guard<std::mutex> lock(g_shm_mutex);
    auto it = g_shm.find(x);
    if (it != g_shm.end())
        return it->second;
    // Shared pixels are never byte-swapped on their way: our B, G, R, X
    // words must be the server's own order.
    const bool yes = XShmQueryExtension(x) && ImageByteOrder(x) == LSBFirst;
    g_shm[x] = yes;
    return yes;
}

void shm_refused(Display* x)
{
    std::lock_guard<std::mutex> lock(g_shm_mutex);
    g_shm[x] = false;
}

// Shared-memory puts finished by the server, by window, for the surfaces of
// every connection: whoever reads the completion events keeps those of the
// others here, so the event queue stays empty and a look at what came in
// needs no round trip.
std::mutex g_done_mutex;
std::map<Window, unsigned> g_done;

// Done lock held.
void take_completions(Display* x, int type)
{
    XEvent ev;
    while (XCheckTypedEvent(x, type, &ev))
        ++g_done[reinterpret_cast<const XShmCompletionEvent&>(ev).drawable];
}

// Done lock held.
bool take_done(Window w)
{
    auto it = g_done.find(w);
    if (it == g_done.end())
        return false;
    g_done.erase(it);
    return true;
}

// The parent's visual takes 32-bit pixels with red, green, blue in the
// bytes libyuv's ARGB writes them to.
bool visual_fits(Display* x, const XWindowAttributes& wa)
{
    const Visual* v = wa.visual;
    if (!v || v->c_class != TrueColor || v->red_mask != 0xff0000 || v->green_mask != 0xff00 ||
        v->blue_mask != 0xff || (wa.depth != 24 && wa.depth != 32))
        return false;
    int n = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(x, &n);
    bool fits = false;
    for (int i = 0; i < n; ++i)
        if (formats[i].depth == wa.depth)
            fits = formats[i].bits_per_pixel == 32;
    if (formats)
        XFree(formats);
    return fits;
}

} // namespace

struct ZtRasterSurface::Impl {
    // Windowed state.
    Display* x = nullptr;
    int x_slot = -1;
    Window parent = 0;
    Window child = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    int child_width = 0;
    int child_height = 0;
    bool windowed = false;
    bool parent_hidden = false;
    bool watched = false;
    // The parent's size and viewability are asked for again only after the
    // watch counted an event that may change them (of the parent or any
    // ancestor) or an expose of ours, not for every frame.
    std::atomic<unsigned> parent_changes{0};
    unsigned changes_seen = 0;
    bool parent_known = false;
    // A shared-memory put not yet known to be taken by the server: the
    // frame is not written until it is.
    bool put_pending = false;
    int completion_type = 0;

    XImage* image = nullptr;
    bool image_shm = false;
    XShmSegmentInfo shm{};

    // Offscreen frame.
    int off_width = 0;
    int off_height = 0;
    std::vector<uint8_t> memory;
    int mem_width = 0;
    int mem_height = 0;

    std::atomic<bool> exposed{true};
    std::mutex hook_mutex; // held while the owner's hook runs
    void (*hook)(void*) = nullptr;
    void* hook_user = nullptr;

    ~Impl();
    bool OpenWindow(unsigned long parent_window);
    bool AskParent();
    void WaitPut();
    bool MakeImage(int width, int height);
    bool CreateImage(int width, int height, XImage*& out, bool& out_shm, XShmSegmentInfo& seg);
    static void DestroyImage(Display* x, XImage*& image, bool& is_shm, XShmSegmentInfo& seg);
    void DropImage();
    void MoveOffscreen();

    static void OnExpose(void* self)
    {
        auto* d = static_cast<Impl*>(self);
        d->exposed = true;
        std::lock_guard<std::mutex> lock(d->hook_mutex);
        if (d->hook)
            d->hook(d->hook_user);
    }
};

ZtRasterSurface::Impl::~Impl()
{
    if (watched)
        zt_x::Unwatch(this);
    if (x) {
        DropImage();
        if (gc)
            XFreeGC(x, gc);
        if (child)
            XDestroyWindow(x, child); // already gone with a destroyed parent: error ignored
        XFlush(x);
    }
    zt_x::Release(x_slot);
}

bool ZtRasterSurface::Impl::OpenWindow(unsigned long parent_window)
{
    // XIDs have the top three bits clear: anything else is no window.
    if (parent_window == 0 || parent_window > 0x1FFFFFFFUL)
        return false;
    zt_x::Connection shared = zt_x::Acquire();
    if (!shared.x)
        return false;
    x_slot = shared.slot;
    XWindowAttributes wa;
    if (!XGetWindowAttributes(shared.x, parent_window, &wa))
        return false;
    if (!visual_fits(shared.x, wa)) {
        depth = -1; // the window exists but takes no such pixels
        return false;
    }
    x = shared.x;
    parent = parent_window;
    visual = wa.visual;
    depth = wa.depth;
    XSetWindowAttributes swa;
    std::memset(&swa, 0, sizeof swa);
    swa.border_pixel = 0;
    swa.background_pixel = 0; // black in a TrueColor visual of these masks
    // No input selected: mouse and keys go on to the client's widget.
    child_width = std::max(wa.width, 1);
    child_height = std::max(wa.height, 1);
    child = XCreateWindow(x, parent, 0, 0, unsigned(child_width), unsigned(child_height), 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWBorderPixel | CWBackPixel, &swa);
    XMapWindow(x, child);
    // A parent destroyed meanwhile leaves no child: ask the server.
    Window root = 0;
    int cx = 0, cy = 0;
    unsigned cw = 0, ch = 0, border = 0, cdepth = 0;
    if (!child || !XGetGeometry(x, child, &root, &cx, &cy, &cw, &ch, &border, &cdepth)) {
        child = 0;
        x = nullptr;
        return false;
    }
    gc = XCreateGC(x, child, 0, nullptr);
    windowed = true;
    // Watched always, hook or not: a surface that lost its pixels must put
    // them again even for a picture it already has.
    watched = zt_x::Watch({this, parent, child, child_width, child_height, &Impl::OnExpose, this, &parent_changes});
    return true;
}

void ZtRasterSurface::Impl::WaitPut()
{
    if (!put_pending)
        return;
    put_pending = false;
    std::unique_lock<std::mutex> lock(g_done_mutex);
    // Most often another surface's look has taken it already.
    if (take_done(child))
        return;
    take_completions(x, completion_type);
    if (take_done(child))
        return;
    // What the server has sent meanwhile, read without waiting.
    XEventsQueued(x, QueuedAfterReading);
    take_completions(x, completion_type);
    if (take_done(child))
        return;
    // Still on its way: after a round trip the server has taken the put
    // (no completion comes when the window went).
    lock.unlock();
    XSync(x, False);
    lock.lock();
    take_completions(x, completion_type);
    take_done(child);
}

bool ZtRasterSurface::Impl::AskParent()
{
    // First whether the watch is behind, then its count: past both, every
    // change the server told the watch before the last answer we had (the
    // caller's own request that hid a page, say) is counted.
    const bool behind = !watched || zt_x::WatchBehind();
    const unsigned changes = parent_changes.load();
    if (parent_known && !behind && changes == changes_seen)
        return true;
    XWindowAttributes wa;
    if (!XGetWindowAttributes(x, parent, &wa))
        return false;
    changes_seen = changes;
    parent_known = true;
    const int pw = std::max(wa.width, 1), ph = std::max(wa.height, 1);
    const bool hidden = wa.map_state != IsViewable;
    // Shown again: what it showed is gone, whether or not the watch thread
    // has read the expose yet.
    if (parent_hidden && !hidden)
        exposed = true;
    parent_hidden = hidden;
    if (pw != child_width || ph != child_height) {
        // Requests of one connection are taken in order: the resize comes
        // before the next frame put.
        XResizeWindow(x, child, unsigned(pw), unsigned(ph));
        child_width = pw;
        child_height = ph;
    }
    return true;
}

bool ZtRasterSurface::Impl::MakeImage(int width, int height)
{
    if (image && image->width == width && image->height == height)
        return true;
    DropImage();
    return CreateImage(width, height, image, image_shm, shm);
}

bool ZtRasterSurface::Impl::CreateImage(int width, int height, XImage*& out, bool& out_shm, XShmSegmentInfo& seg)
{
    out = nullptr;
    out_shm = false;
    if (shm_usable(x)) {
        XImage* made = XShmCreateImage(x, visual, unsigned(depth), ZPixmap, nullptr, &seg, unsigned(width),
                                       unsigned(height));
        if (made) {
            const size_t bytes = size_t(made->bytes_per_line) * size_t(height);
            seg.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            void* at = seg.shmid >= 0 ? shmat(seg.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            bool attached = false;
            if (at != reinterpret_cast<void*>(-1)) {
                seg.shmaddr = made->data = static_cast<char*>(at);
                seg.readOnly = True;
                const unsigned long before = zt_x::ErrorCount(x);
                attached = XShmAttach(x, &seg);
                // Once attached by the server the segment goes with the last
                // user, so a crash leaves none behind.
                XSync(x, False);
                attached = attached && zt_x::ErrorCount(x) == before;
            }
            if (seg.shmid >= 0)
                shmctl(seg.shmid, IPC_RMID, nullptr);
            if (attached) {
                out = made;
                out_shm = true;
                completion_type = XShmGetEventBase(x) + ShmCompletion;
                return true;
            }
            if (at != reinterpret_cast<void*>(-1))
                shmdt(at);
            made->data = nullptr;
            XDestroyImage(made);
            seg = XShmSegmentInfo{};
            shm_refused(x);
        }
    }
    XImage* made =
        XCreateImage(x, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(width), unsigned(height), 32, 0);
    if (!made)
        return false;
    made->byte_order = LSBFirst; // our words; Xlib swaps them for a server of the other order
    made->data = static_cast<char*>(std::calloc(size_t(made->bytes_per_line), size_t(height)));
    if (!made->data) {
        XDestroyImage(made);
        return false;
    }
    out = made;
    return true;
}

// Nothing of it on its way to the server any more.
void ZtRasterSurface::Impl::DestroyImage(Display* x, XImage*& image, bool& is_shm, XShmSegmentInfo& seg)
{
    if (!image)
        return;
    if (is_shm) {
        XShmDetach(x, &seg);
        shmdt(seg.shmaddr);
        image->data = nullptr;
        seg = XShmSegmentInfo{};
        is_shm = false;
    }
    XDestroyImage(image); // frees a plain image's pixels
    image = nullptr;
}

void ZtRasterSurface::Impl::DropImage()
{
    if (!image)
        return;
    // Once the server took the last frame it lets the segment go when it
    // reads the detach.
    if (image_shm)
        WaitPut();
    DestroyImage(x, image, image_shm, shm);
}

void ZtRasterSurface::Impl::MoveOffscreen()
{
    // The parent went away and took our child with it; carry on at the last
    // size so the owner's pictures still have somewhere to go.
    off_width = child_width;
    off_height = child_height;
    if (watched) {
        zt_x::Unwatch(this);
        watched = false;
    }
    DropImage();
    windowed = false;
    child = 0;
}

ZtRasterSurface::ZtRasterSurface(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ZtRasterSurface::~ZtRasterSurface() = default;

std::unique_ptr<ZtRasterSurface> ZtRasterSurface::Create(unsigned long parent_window)
{
    std::unique_ptr<Impl> impl(new Impl);
    if (!impl->OpenWindow(parent_window)) {
        if (impl->depth < 0)
            return nullptr;
        impl.reset(new Impl);
    }
    return std::unique_ptr<ZtRasterSurface>(new ZtRasterSurface(std::move(impl)));
}

void ZtRasterSurface::FollowParent(int& width, int& height)
{
    Impl& d = *impl_;
    if (d.windowed) {
        if (d.AskParent()) {
            d.WaitPut();
            if (!d.MakeImage(d.child_width, d.child_height)) {
                width = height = 0;
                return;
            }
            width = d.child_width;
            height = d.child_height;
            return;
        }
        d.MoveOffscreen();
    }
    if (d.mem_width != d.off_width || d.mem_height != d.off_height) {
        d.memory.assign(size_t(d.off_width) * size_t(d.off_height) * 4, 0);
        d.mem_width = d.off_width;
        d.mem_height = d.off_height;
    }
    width = d.mem_width;
    height = d.mem_height;
}

void ZtRasterSurface::SetOffscreenSize(int width, int height)
{
    impl_->off_width = width > 0 ? width : 0;
    impl_->off_height = height > 0 ? height : 0;
}

uint8_t* ZtRasterSurface::Frame()
{
    Impl& d = *impl_;
    if (d.windowed)
        return d.image ? reinterpret_cast<uint8_t*>(d.image->data) : nullptr;
    return d.memory.empty() ? nullptr : d.memory.data();
}

int ZtRasterSurface::Stride() const
{
    const Impl& d = *impl_;
    if (d.windowed)
        return d.image ? d.image->bytes_per_line : 0;
    return d.mem_width * 4;
}

void ZtRasterSurface::Present()
{
    Impl& d = *impl_;
    if (!d.windowed || !d.image)
        return;
    const unsigned w = unsigned(d.image->width), h = unsigned(d.image->height);
    if (d.image_shm) {
        // Completed by an event, so the next frame needs no round trip to
        // know the server is done with these pixels.
        d.put_pending = XShmPutImage(d.x, d.child, d.gc, d.image, 0, 0, 0, 0, w, h, True) != 0;
    } else
        XPutImage(d.x, d.child, d.gc, d.image, 0, 0, 0, 0, w, h);
    XFlush(d.x);
}

struct ZtRasterSurface::Buffer::Parts {
    Display* x = nullptr;
    XImage* image = nullptr;
    bool shm = false;
    XShmSegmentInfo seg{};
    std::vector<uint8_t> memory;
};

ZtRasterSurface::Buffer::~Buffer()
{
    // Only ever swapped out once the server had taken it: no put pending.
    if (parts_ && parts_->image)
        Impl::DestroyImage(parts_->x, parts_->image, parts_->shm, parts_->seg);
}

std::unique_ptr<ZtRasterSurface::Buffer> ZtRasterSurface::NewBuffer()
{
    Impl& d = *impl_;
    std::unique_ptr<Buffer> b(new Buffer);
    b->parts_.reset(new Buffer::Parts);
    Buffer::Parts& p = *b->parts_;
    if (d.windowed) {
        if (!d.image)
            return nullptr;
        const int w = d.image->width, h = d.image->height;
        if (!d.CreateImage(w, h, p.image, p.shm, p.seg))
            return nullptr;
        // Refused shared memory meanwhile: of another kind than the frame.
        if (p.shm != d.image_shm || p.image->bytes_per_line != d.image->bytes_per_line) {
            Impl::DestroyImage(d.x, p.image, p.shm, p.seg);
            return nullptr;
        }
        p.x = d.x;
        b->pixels_ = reinterpret_cast<uint8_t*>(p.image->data);
        b->stride_ = p.image->bytes_per_line;
        b->width_ = w;
        b->height_ = h;
        return b;
    }
    if (d.memory.empty())
        return nullptr;
    p.memory.assign(d.memory.size(), 0);
    b->pixels_ = p.memory.data();
    b->stride_ = d.mem_width * 4;
    b->width_ = d.mem_width;
    b->height_ = d.mem_height;
    return b;
}

bool ZtRasterSurface::Takes(const Buffer& buffer) const
{
    const Impl& d = *impl_;
    if (!buffer.parts_)
        return false;
    const Buffer::Parts& p = *buffer.parts_;
    if (d.windowed)
        return d.image && p.image && p.x == d.x && p.shm == d.image_shm && p.image->width == d.image->width &&
               p.image->height == d.image->height && p.image->bytes_per_line == d.image->bytes_per_line;
    return !p.image && !d.memory.empty() && p.memory.size() == d.memory.size() && buffer.width_ == d.mem_width &&
           buffer.height_ == d.mem_height;
}

bool ZtRasterSurface::SwapIn(Buffer& buffer)
{
    Impl& d = *impl_;
    if (d.put_pending || !Takes(buffer))
        return false;
    Buffer::Parts& p = *buffer.parts_;
    if (d.windowed) {
        std::swap(p.image, d.image);
        std::swap(p.seg, d.shm);
        // A shared image finds its segment through this pointer.
        if (d.image_shm) {
            d.image->obdata = reinterpret_cast<char*>(&d.shm);
            p.image->obdata = reinterpret_cast<char*>(&p.seg);
        }
        buffer.pixels_ = reinterpret_cast<uint8_t*>(p.image->data);
        return true;
    }
    p.memory.swap(d.memory);
    buffer.pixels_ = p.memory.data();
    return true;
}

bool ZtRasterSurface::IsWindowed() const { return impl_->windowed; }

bool ZtRasterSurface::IsHidden() const { return impl_->windowed && impl_->parent_hidden; }

unsigned long ZtRasterSurface::ChildWindow() const { return impl_->windowed ? impl_->child : 0; }

bool ZtRasterSurface::TakeExposed() { return impl_->exposed.exchange(false); }

void ZtRasterSurface::SetExposeHook(void (*hook)(void*), void* user)
{
    std::lock_guard<std::mutex> lock(impl_->hook_mutex);
    impl_->hook = hook;
    impl_->hook_user = user;
}

bool ZtRasterSurface::UsesSharedMemory() const { return impl_->image_shm; }
