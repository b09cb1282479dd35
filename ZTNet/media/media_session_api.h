// The one way a media export starts and stops a session behind its C handle:
// registered with its connection (whose teardown frees what the application
// left running) and as a live handle, stopped and deleted once whoever asks.
#pragma once

#include "conn/net_call.h"
#include "media/media_handles.h"
#include "media/media_session.h"

#include <new>
#include <utility>

namespace media_sessions {

// Makes an S of c (extra constructor arguments after the registry), starts it
// with start(s) and registers it when that holds; nullptr otherwise.
template <class S, class StartFn, class... Args>
void* start(DevConnection* c, StartFn&& start_fn, Args&&... args)
{
    // Sessions stopped from their own callbacks go once their tasks ended.
    c->sessions().Reap();
    S* s = new (std::nothrow) S(c, &c->sessions(), std::forward<Args>(args)...);
    if (!s)
        return nullptr;
    if (!start_fn(*s)) {
        delete s;
        return nullptr;
    }
    s->set_handle(s);
    SessionRegistry::Scope(c->sessions()).join(s);
    media_handles::add(s, S::kKind);
    return s;
}

// Stops and deletes the session behind *handle if it is still live and
// clears the caller's handle. A stale handle (stopped already, or freed with
// its connection) is left as it is unless clear_stale; a live handle of
// another kind of session is refused (left as it is, its session untouched).
template <class S>
void stop(void** handle, bool clear_stale = false)
{
    if (!handle || !*handle)
        return;
    if (media_handles::take(*handle, S::kKind)) {
        S* s = static_cast<S*>(*handle);
        MediaSession* m = s;
        if (Session::in_callback() == m) {
            // From inside the session's own callback, on a thread the stop
            // would wait for: the tasks are asked to end, nothing more
            // reaches the application, and the registry deletes the session
            // once its tasks ended (at the next start or stop on the
            // connection, or with the connection).
            m->Abandon();
            m->SignalStop();
            *handle = nullptr;
            return;
        }
        SessionRegistry* reg = s->registry();
        SessionRegistry::Scope(*reg).leave(s);
        s->Stop();
        delete s;
        reg->Reap();
    } else if (!clear_stale || media_handles::live_any(*handle)) {
        return;
    }
    *handle = nullptr;
}

} // namespace media_sessions
