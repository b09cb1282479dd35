/*
 * The player's own X connections, shared by every windowed view surface
 * (GL or raster), and the process's expose watch.
 *
 * A few connections serve all views, never the toolkit's: with one for all,
 * a wall of video windows would put its pictures one at a time (Mesa also
 * locks its EGL display, one per connection, for each make-current and
 * swap); a connection per view would soon meet the server's client limit.
 * The parent windows belong to the client and can be destroyed before us,
 * so errors on these connections (BadWindow and friends) are expected and
 * never fatal; the surfaces find out through the replies of their round
 * trips. Errors of any other connection go to the handler that was
 * installed before ours.
 */
#ifndef ZT_X_PLAYER_H
#define ZT_X_PLAYER_H

#include <X11/Xlib.h>

#include <atomic>

namespace zt_x {

constexpr int kMaxPlayerConnections = 8;

struct Connection {
    Display* x = nullptr;
    int slot = -1;
};

// The connection with the fewest surfaces for a new one (opened on first
// use; null x while no X server can be reached); given back with Release.
Connection Acquire();
void Release(int slot);
// The first connection, for what needs the server but draws nothing.
Connection First();
// Errors the server reported on a player connection so far (for checks
// that must tell whether a request of theirs was refused).
unsigned long ErrorCount(Display* x);

// Exposes of a child window and changes of its parent, read on a
// connection of their own by one thread for the process (the drawing
// connections are used from many pool threads and never read for events).
// The thread blocks in poll() and costs nothing while no window changes.
// The hook, where given, runs on that thread for an expose of the child or
// a resize of the parent, and may only note that a redraw is wanted.
// `changes`, where given, counts every event that may change what the
// parent's attributes say: the parent resized, the parent or any of its
// ancestors mapped, unmapped, destroyed or reparented (so a page hidden
// above a tile counts), or the child exposed. A surface asks the server
// for the parent's state only after one (see WatchBehind).
struct WatchEntry {
    const void* owner;
    Window parent, child;
    int parent_width, parent_height;
    void (*hook)(void*);
    void* user;
    std::atomic<unsigned>* changes = nullptr;
};
// False when no watch could be set up (no server, or it went away): the
// caller then hears nothing and must ask the server itself.
bool Watch(const WatchEntry& entry);
// Replaces the hook of the owner's entry; once it returns, the old hook is
// not running and is not called again.
void SetWatchHook(const void* owner, void (*hook)(void*), void* user);
// Waits for a hook of the owner that is running; it is not called again.
void Unwatch(const void* owner);
// Whether the watch may not have counted all that the server has sent it:
// bytes still unread on its connection, or a reading not yet handed out.
// Read after a request of another connection was answered, a false here
// means every event the server sent the watch before that answer is in
// the counts.
bool WatchBehind();

} // namespace zt_x

#endif
