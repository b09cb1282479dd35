#include "Video/zt_x_player.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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
std::atomic<bool> g_watch_busy{false}; // the watch's connection is being read (see WatchBehind)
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

    bool Add(const WatchEntry& e)
    {
        std::lock_guard<std::mutex> lock(m_);
        Reading reading(*this);
        RemoveWithoutLock(e.owner);
        if (!Open())
            return false;
        Entry n;
        n.e = e;
        Want(e.child, kExposure, +1);
        const std::vector<Window> chain = Ancestors(e.parent);
        for (Window w : chain)
            Want(w, kStructure, +1);
        Unwant(chain);
        n.chain = chain;
        entries_.push_back(n);
        return true;
    }

    void Remove(const void* owner)
    {
        std::lock_guard<std::mutex> lock(m_);
        Reading reading(*this);
        RemoveWithoutLock(owner);
    }

    void SetHook(const void* owner, void (*hook)(void*), void* user)
    {
        std::lock_guard<std::mutex> lock(m_);
        for (Entry& n : entries_)
            if (n.e.owner == owner) {
                n.e.hook = hook;
                n.e.user = user;
            }
    }

private:
    struct Entry {
        WatchEntry e;
        // The parent and each of its ancestors below the root, watched for
        // being mapped, unmapped, destroyed or reparented: an ancestor
        // hidden (a page switched away) tells the parent nothing.
        std::vector<Window> chain;
    };
    enum Kind { kExposure, kStructure };
    struct Selection {
        int exposure = 0;
        int structure = 0;
        long Mask() const { return (exposure > 0 ? ExposureMask : 0) | (structure > 0 ? StructureNotifyMask : 0); }
    };

    // Add and Remove ask the server on the watch's connection, which may
    // read events into its queue; only the watch thread hands events out
    // (hooks run there alone), so they mark the connection as being read
    // and wake the thread, which clears the mark once it has handed out
    // all that came in (see WatchBehind).
    struct Reading {
        explicit Reading(ExposeWatch& w) : w_(w) { g_watch_busy = true; }
        ~Reading() { w_.Wake(); }
        ExposeWatch& w_;
    };

    void Wake()
    {
        const char c = 0;
        if (wake_[1] >= 0 && write(wake_[1], &c, 1) < 0) {
            // Full: the thread is woken already.
        }
    }

    // m_ held, on the watch thread.
    void ReadEvents()
    {
        g_watch_busy = true;
        XFlush(x_); // selections changed meanwhile
        while (XEventsQueued(x_, QueuedAfterReading) > 0) {
            XEvent ev;
            XNextEvent(x_, &ev);
            Dispatch(ev);
        }
        g_watch_busy = false;
    }

    bool Open()
    {
        if (x_)
            return g_watch_fd.load() >= 0; // false once the server went away
        Connection shared = First(); // XInitThreads and the error handler first
        if (!shared.x)
            return false;
        if (wake_[0] < 0 && pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0)
            return false;
        x_ = XOpenDisplay(DisplayString(shared.x));
        if (!x_)
            return false;
        {
            std::lock_guard<std::mutex> xl(x_mutex());
            g_watch_x = x_;
        }
        g_watch_fd = ConnectionNumber(x_);
        std::thread(&ExposeWatch::Run, this).detach();
        return true;
    }

    bool IsRoot(Window w) const
    {
        for (int i = 0; i < ScreenCount(x_); ++i)
            if (RootWindow(x_, i) == w)
                return true;
        return false;
    }

    // The window and its ancestors below the root, each selected before its
    // own parent is asked for: a reparenting after that is an event. The
    // caller takes its own selections and then gives these back (Unwant).
    std::vector<Window> Ancestors(Window w)
    {
        std::vector<Window> chain;
        while (w && !IsRoot(w) && chain.size() < 64) {
            Want(w, kStructure, +1);
            chain.push_back(w);
            Window root = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(x_, w, &root, &parent, &children, &n))
                break; // gone: its destruction is on its way to us
            if (children)
                XFree(children);
            w = parent;
        }
        return chain;
    }

    void Unwant(const std::vector<Window>& chain)
    {
        for (Window w : chain)
            Want(w, kStructure, -1);
    }

    // One selection of the watch's connection per window, whatever the
    // number of entries that want it (tiles of a grid share ancestors).
    void Want(Window w, Kind kind, int delta)
    {
        auto it = selections_.find(w);
        if (it == selections_.end()) {
            if (delta < 0)
                return;
            it = selections_.emplace(w, Selection()).first;
        }
        Selection& s = it->second;
        const long before = s.Mask();
        int& count = kind == kExposure ? s.exposure : s.structure;
        count = std::max(0, count + delta);
        const long after = s.Mask();
        if (after == 0)
            selections_.erase(it);
        if (after != before)
            XSelectInput(x_, w, after); // a window gone already: error ignored
    }

    void RemoveWithoutLock(const void* owner)
    {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& n) { return n.e.owner == owner; });
        if (it == entries_.end())
            return;
        Want(it->e.child, kExposure, -1);
        Unwant(it->chain);
        entries_.erase(it);
    }

    void Run()
    {
        const int fd = ConnectionNumber(x_);
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(p, 2, -1) < 0)
                continue;
            if (p[1].revents & POLLIN) {
                char buf[64];
                while (read(wake_[0], buf, sizeof buf) > 0) {
                }
            }
            std::lock_guard<std::mutex> lock(m_);
            if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                for (Entry& n : entries_)
                    Changed(n);
                entries_.clear(); // the server went away: nothing to watch any more
                selections_.clear();
                g_watch_fd = -1;
                return;
            }
            ReadEvents();
        }
    }

    static void Changed(Entry& n)
    {
        if (n.e.changes)
            n.e.changes->fetch_add(1);
    }

    void Dispatch(const XEvent& ev)
    {
        if (ev.type == Expose) {
            for (Entry& n : entries_)
                if (ev.xexpose.window == n.e.child) {
                    Changed(n);
                    if (ev.xexpose.count == 0 && n.e.hook) // the last of a series
                        n.e.hook(n.e.user);
                }
            return;
        }
        if (ev.type != ConfigureNotify && ev.type != MapNotify && ev.type != UnmapNotify &&
            ev.type != DestroyNotify && ev.type != ReparentNotify)
            return;
        // Selected on the window itself, so the event's window is the one
        // that changed.
        const Window w = ev.xany.window;
        std::vector<Window> above;
        bool walked = false;
        for (Entry& n : entries_) {
            auto at = std::find(n.chain.begin(), n.chain.end(), w);
            if (at == n.chain.end())
                continue;
            if (ev.type == ConfigureNotify) {
                // An ancestor moved or restacked changes nothing of the
                // parent's size or viewability.
                if (w != n.e.parent)
                    continue;
                Changed(n);
                if ((ev.xconfigure.width != n.e.parent_width || ev.xconfigure.height != n.e.parent_height)) {
                    n.e.parent_width = ev.xconfigure.width;
                    n.e.parent_height = ev.xconfigure.height;
                    if (n.e.hook)
                        n.e.hook(n.e.user);
                }
                continue;
            }
            Changed(n);
            if (ev.type == ReparentNotify) {
                // The same new ancestors for every entry under this window.
                if (!walked) {
                    above = Ancestors(ev.xreparent.parent);
                    walked = true;
                }
                std::vector<Window> old(at + 1, n.chain.end());
                n.chain.erase(at + 1, n.chain.end());
                for (Window a : above)
                    Want(a, kStructure, +1);
                Unwant(old);
                n.chain.insert(n.chain.end(), above.begin(), above.end());
            } else if (ev.type == DestroyNotify) {
                n.chain.erase(at);
            }
        }
        if (walked)
            Unwant(above);
        // The server forgets a destroyed window's selections (and may give
        // its id to a new window).
        if (ev.type == DestroyNotify)
            selections_.erase(w);
    }

    std::mutex m_; // held while a hook runs
    Display* x_ = nullptr;
    int wake_[2] = {-1, -1};
    std::vector<Entry> entries_;
    std::map<Window, Selection> selections_;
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

bool Watch(const WatchEntry& entry) { return ExposeWatch::get().Add(entry); }

void SetWatchHook(const void* owner, void (*hook)(void*), void* user) { ExposeWatch::get().SetHook(owner, hook, user); }

bool WatchBehind()
{
    // In this order: bytes still in the socket, then a reading of the
    // connection not yet over. Every reading hands out what it read before
    // it ends, so past both the counts hold every event that had reached us.
    const int fd = g_watch_fd.load();
    if (fd < 0)
        return true;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) != 0)
        return true;
    return g_watch_busy.load();
}

void Unwatch(const void* owner) { ExposeWatch::get().Remove(owner); }

} // namespace zt_x
