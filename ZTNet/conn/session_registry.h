// The sessions of one connection: the C functions join, find and leave
// them under the registry's lock; the connection closes their streams when
// it goes down, and stops and deletes those left when it is torn down.
#pragma once
#include <mutex>
#include <vector>

// Every kind of session a connection may hold; find() looks at one kind.
// download: by file or by time; download_list: by a list of files or pictures.
enum class SessionKind { preview, playback, talk, download, download_list, picture, alarm_info, alarm_param, p2p_tunnel };

class Session {
public:
    explicit Session(SessionKind kind) : kind_(kind) {}
    virtual ~Session() = default;
    SessionKind kind() const { return kind_; }
    // The connection went down: end the stream now (the session's task
    // decides whether it opens again).
    virtual void CloseStream() = 0;
    // Every requester left from inside the session's own callbacks: nobody
    // waits for its task, the registry deletes it once the task ended.
    virtual bool Abandoned() = 0;
    // Blocks until the session's task ended.
    virtual void WaitFinished() = 0;
    // The connection is torn down with the session still running: every
    // requester goes, the task is stopped and waited for. Once it returns no
    // callback of the session runs; the registry deletes it next.
    virtual void Shutdown() = 0;

    // The session whose callback the current thread runs, or null. Set
    // around every call into the application, so a stop made from inside
    // that call can tell it must not wait for its own thread.
    static Session* in_callback();

    class CallbackMark {
    public:
        explicit CallbackMark(Session* s);
        ~CallbackMark();
        CallbackMark(const CallbackMark&) = delete;
        CallbackMark& operator=(const CallbackMark&) = delete;

    private:
        Session* saved_;
    };

private:
    const SessionKind kind_;
};

class SessionRegistry {
public:
    SessionRegistry() = default;
    // Stops and deletes every session still registered (StopAll).
    ~SessionRegistry();
    SessionRegistry(const SessionRegistry&) = delete;
    SessionRegistry& operator=(const SessionRegistry&) = delete;

    // Holds the registry's lock: what is found stays registered (and alive)
    // while the scope lives.
    class Scope {
    public:
        explicit Scope(SessionRegistry& r) : r_(r), lk_(r.mutex_) {}
        void join(Session* s) { r_.sessions_.push_back(s); }
        // Removes s; the caller owns it again.
        void leave(Session* s);
        // The first session of S's kind for which pred(S&) holds.
        template <class S, class Pred>
        S* find(Pred&& pred)
        {
            for (Session* s : r_.sessions_)
                if (s->kind() == S::kKind && !s->Abandoned() && pred(static_cast<S&>(*s)))
                    return static_cast<S*>(s);
            return nullptr;
        }
        size_t size() const { return r_.sessions_.size(); }

    private:
        SessionRegistry& r_;
        std::lock_guard<std::mutex> lk_;
    };

    // The connection went down: every session ends its stream.
    void CloseAll();
    // Deletes the sessions abandoned since the last call, once their tasks
    // ended; not the one whose callback the current thread runs.
    void Reap();
    // The connection is torn down: every session still registered (those the
    // application never stopped included) is stopped, waited for and
    // deleted. Must not run from inside a session's callback.
    void StopAll();

private:
    std::mutex mutex_;
    std::vector<Session*> sessions_;
};
