// What every media session (playback, talk, the downloads, device pictures,
// the AI alarm sessions) shares beyond Session: the stop in two halves, and
// the abandon that a stop from inside the session's own callback makes.
//
// The session's tasks run with the callback mark set (TaskMark), and so do
// the transport's calls into it (CallbackMark around them): a stop from any
// of its callbacks is known as such in one place (media_sessions::stop),
// which then asks the tasks to end, mutes the session and leaves it to the
// connection's registry to delete once its tasks ended.
#pragma once
#include "conn/session_host.h"
#include "conn/session_registry.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <atomic>
#include <mutex>

class MediaSession : public Session {
public:
    // `use` names the session's socket in the log.
    MediaSession(SessionKind kind, SessionHost* host, SessionRegistry* registry, const char* use)
        : Session(kind), sock_(host, use), registry_(registry) {}

    // The session's registry (the connection's), for leaving it at the stop.
    SessionRegistry* registry() const { return registry_; }
    // The pointer the application holds (the most derived object's).
    void set_handle(const void* h) { handle_ = h; }
    // Session: the connection went down, end the stream now.
    void CloseStream() override { KillSocket(900); }
    // Teardown with the session left running: the handle goes dead, the
    // tasks are stopped and waited for; no callback once it returns.
    void Shutdown() override;

    // Stops the tasks and waits for them (what the application's stop does).
    virtual void Stop() = 0;
    // Asks every task of the session to end and wakes what they block on;
    // never waits.
    virtual void SignalStop() = 0;
    // Stopped from inside its own callback: no callback follows, and the
    // registry deletes the session once its tasks ended.
    void Abandon()
    {
        muted_ = true;
        abandoned_ = true;
    }
    bool Abandoned() override { return abandoned_.load(); }
    // Callbacks into the application are left out once this holds.
    bool muted() const { return muted_.load(); }

    // Set for the whole run of one of the session's tasks.
    class TaskMark : public CallbackMark {
    public:
        explicit TaskMark(MediaSession* s) : CallbackMark(s) {}
    };

protected:
    // Shuts the socket down (from any thread) to wake a task blocked on it.
    void KillSocket(int site)
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        sock_.KillSocket(site);
    }

    ZTSyncSocketWrapper sock_;
    std::mutex sock_mutex_; // around the socket's creation and shutdown
    ztnet::Event stop_event_{true, false};

private:
    SessionRegistry* const registry_;
    const void* handle_ = nullptr;
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> muted_{false};
};

