#include "Video/zt_x_player.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>

namespace zt_x {

namespace {

std::mutex& x_mutex()
{
    static std::mutex m;
    return m;
}

Display* g_player_x[kMaxPlayerConnections] = {};
unsigned long g_errors[kMaxPlayerConnections] = {};
Display* g_watch_x = nullptr;
std::atomic<int> g_watch_fd{-1};
std::atomic<Display*> g_watch_display{nullptr}; // g_watch_x, read without the error lock
std::atomic<bool> g_watch_busy{false};
XErrorHandler g_previous_handler = nullptr;

int zt_x_error_handler(Display* display, XErrorEvent* event)
{
    XErrorHandler previous;
    {
        std::lock_guard<std::mutex> lock(x_mutex());
        if (display == g_watch_x)
            return 0;
        for (int i = 0; i < kMaxPlayerConnections; ++i) {
            if (g_player_x[i] && display == g_player_x[i]) {
                ++g_errors[i];
                return 0;
            }
        }
        previous = g_previous_handler;
    }
    return previous ? previous(display, event) : 0;
}

struct Pool {
    std::mutex m;
    Connection slots[kMaxPlayerConnections];
    int users[kMaxPlayerConnections] = {};
    int size = 0; // connections this process uses at most
};

Pool& pool()
{
    static Pool p;
    return p;
}

// Pool lock held.
bool open_slot(Pool& p, int slot)
{
    Connection& c = p.slots[slot];
    if (c.x)
        return true;
    // Surfaces of several views use a connection from pool threads at once
    // (a no-op from libX11 1.8 on, which does it by itself).
    XInitThreads();
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return false;
    {
        std::lock_guard<std::mutex> xl(x_mutex());
        g_player_x[slot] = x;
    }
    // The toolkit may have put its own handler in already: keep it for the
    // errors of its connection.
    XErrorHandler old = XSetErrorHandler(zt_x_error_handler);
    if (old != zt_x_error_handler) {
        std::lock_guard<std::mutex> xl(x_mutex());
        g_previous_handler = old;
    }
    c.x = x;
    c.slot = slot;
    return true;
}

class ExposeWatch {
public:
    static ExposeWatch& get()
    {
        // Kept for the process, like the drawing connections: its thread
        // never ends, so nothing may destroy it at exit.
        static ExposeWatch* w = new ExposeWatch;
        return *w;
    }

    void Add(const WatchEntry& e)
    {
        std::lock_guard<std::mutex> lock(m_);
        RemoveWithoutLock(e.owner);
        if (!Open())
            return;
        XSelectInput(x_, e.child, ExposureMask);
        XSelectInput(x_, e.parent, StructureNotifyMask);
        XFlush(x_);
        entries_.push_back(e);
    }

    void Remove(const void* owner)
    {
        std::lock_guard<std::mutex> lock(m_);
        RemoveWithoutLock(owner);
    }

private:
    bool Open()
    {
        if (x_)
            return true;
        Connection shared = First(); // XInitThreads and the error handler first
        if (!shared.x)
            return false;
        x_ = XOpenDisplay(DisplayString(shared.x));
        if (!x_)
            return false;
        {
            std::lock_guard<std::mutex> xl(x_mutex());
            g_watch_x = x_;
        }
        g_watch_display = x_;
        g_watch_fd = ConnectionNumber(x_);
        std::thread(&ExposeWatch::Run, this).detach();
        return true;
    }

    void RemoveWithoutLock(const void* owner)
    {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const WatchEntry& e) { return e.owner == owner; });
        if (it == entries_.end())
            return;
        const Window parent = it->parent;
        XSelectInput(x_, it->child, NoEventMask); // the child may be gone already: error ignored
        entries_.erase(it);
        if (std::none_of(entries_.begin(), entries_.end(), [&](const WatchEntry& e) { return e.parent == parent; }))
            XSelectInput(x_, parent, NoEventMask);
        XFlush(x_);
    }

    void Run()
    {
        const int fd = ConnectionNumber(x_);
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, -1) < 0)
                continue;
            std::lock_guard<std::mutex> lock(m_);
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
                for (WatchEntry& e : entries_)
                    if (e.changes)
                        e.changes->fetch_add(1);
                entries_.clear(); // the server went away: nothing to watch any more
                g_watch_fd = -1;
                return;
            }
            // Set before the socket is read and cleared once what was read
            // is counted (see WatchBehind).
            g_watch_busy = true;
            while (XPending(x_) > 0) {
                XEvent ev;
                XNextEvent(x_, &ev);
                Dispatch(ev);
            }
            g_watch_busy = false;
        }
    }

    void Dispatch(const XEvent& ev)
    {
        for (WatchEntry& e : entries_) {
            if (e.changes && ((ev.type == Expose && ev.xexpose.window == e.child) ||
                              (ev.xany.window == e.parent &&
                               (ev.type == ConfigureNotify || ev.type == MapNotify || ev.type == UnmapNotify ||
                                ev.type == DestroyNotify || ev.type == ReparentNotify))))
                e.changes->fetch_add(1);
            bool redraw = false;
            if (ev.type == Expose && ev.xexpose.window == e.child)
                redraw = ev.xexpose.count == 0; // the last of a series
            else if (ev.type == ConfigureNotify && ev.xconfigure.window == e.parent &&
                     (ev.xconfigure.width != e.parent_width || ev.xconfigure.height != e.parent_height)) {
                e.parent_width = ev.xconfigure.width;
                e.parent_height = ev.xconfigure.height;
                redraw = true;
            }
            if (redraw)
                e.hook(e.user);
        }
    }

    std::mutex m_; // held while a hook runs
    Display* x_ = nullptr;
    std::vector<WatchEntry> entries_;
};

} // namespace

Connection Acquire()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.m);
    if (p.size == 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        p.size = int(std::min<unsigned>(std::max(cores, 2u), unsigned(kMaxPlayerConnections)));
    }
    int best = -1;
    for (int i = 0; i < p.size; ++i) {
        // An unopened slot counts as free. A server that refuses one
        // connection is not asked for more.
        if (best >= 0 && p.users[i] >= p.users[best])
            continue;
        if (!open_slot(p, i))
            break;
        best = i;
    }
    if (best < 0)
        return Connection();
    ++p.users[best];
    return p.slots[best];
}

void Release(int slot)
{
    if (slot < 0 || slot >= kMaxPlayerConnections)
        return;
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.m);
    if (p.users[slot] > 0)
        --p.users[slot];
}

Connection First()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.m);
    open_slot(p, 0);
    return p.slots[0];
}

unsigned long ErrorCount(Display* x)
{
    std::lock_guard<std::mutex> lock(x_mutex());
    for (int i = 0; i < kMaxPlayerConnections; ++i)
        if (g_player_x[i] && g_player_x[i] == x)
            return g_errors[i];
    return 0;
}

void Watch(const WatchEntry& entry) { ExposeWatch::get().Add(entry); }

bool WatchBehind()
{
    // In this order: bytes still in the socket, or read and not yet
    // counted; past both, the counts hold them.
    const int fd = g_watch_fd.load();
    if (fd < 0)
        return true;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) != 0)
        return true;
    if (g_watch_busy.load())
        return true;
    // Read by a request of the watch's own (a flush that had to wait):
    // queued, not yet taken.
    Display* x = g_watch_display.load();
    return !x || XEventsQueued(x, QueuedAlready) > 0;
}

void Unwatch(const void* owner) { ExposeWatch::get().Remove(owner); }

} // namespace zt_x
