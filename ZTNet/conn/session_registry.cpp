#include "conn/session_registry.h"

#include <algorithm>

namespace {
thread_local Session* t_in_callback = nullptr;
}

Session* Session::in_callback() { return t_in_callback; }

Session::CallbackMark::CallbackMark(Session* s) : saved_(t_in_callback) { t_in_callback = s; }

Session::CallbackMark::~CallbackMark() { t_in_callback = saved_; }

void SessionRegistry::Scope::leave(Session* s)
{
    auto& v = r_.sessions_;
    v.erase(std::remove(v.begin(), v.end(), s), v.end());
}

void SessionRegistry::CloseAll()
{
    std::lock_guard<std::mutex> lk(mutex_);
    for (Session* s : sessions_)
        s->CloseStream();
}

void SessionRegistry::Reap()
{
    std::vector<Session*> gone;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        Session* own = Session::in_callback();
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            if (*it != own && (*it)->Abandoned()) {
                gone.push_back(*it);
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Outside the lock: meanwhile the connection may go down and close the
    // streams of the sessions still registered.
    for (Session* s : gone) {
        s->WaitFinished();
        delete s;
    }
}

void SessionRegistry::StopAll()
{
    std::vector<Session*> all;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        all.swap(sessions_);
    }
    // Outside the lock, as in Reap: a stopping task may still report
    // through the connection, which must not wait for this lock.
    for (Session* s : all) {
        if (s->Abandoned())
            s->WaitFinished();
        else
            s->Shutdown();
        delete s;
    }
}

SessionRegistry::~SessionRegistry() { StopAll(); }
