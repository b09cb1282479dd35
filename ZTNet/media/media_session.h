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
#include "conn/session_registry.h"

#include <atomic>

class MediaSession : public Session {
public:
    explicit MediaSession(SessionKind kind) : Session(kind) {}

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

private:
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> muted_{false};
};
