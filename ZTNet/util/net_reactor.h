// Shared threads of the device connections: a few epoll reactors that own
// the logged-in main sockets' reads and the connections' timers, and a
// bounded set of pool tasks for the blocking steps of a connection round
// (resolve, connect, login, the clean-up after a loss).
//
// Without them every connection held a pool thread (2 MiB of stack) for its
// whole life, mostly asleep in a poll of its main socket.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace ztnet {

// Runs fn on a task of the SDK pool, at most conn_job_workers() of them at
// once; later jobs wait in order. fn must not wait for another job. False
// when no worker runs and no thread could be had for one: fn is then
// destroyed unrun, and the caller runs its step itself or gives it up.
bool post_conn_job(std::function<void()> fn);
size_t conn_job_workers();
// Workers started and not yet back in the pool (busy or lingering).
size_t conn_jobs_running();

// What a reactor calls for a registered socket. Both run on the reactor's
// thread, never at the same time for one watch.
class ReactorWatch {
public:
    virtual ~ReactorWatch() = default;
    // The socket is readable (or closed, or in error).
    virtual void on_readable() = 0;
};

class Reactor {
public:
    // The reactor a new registration goes to (round robin over a few).
    static Reactor& pick();
    // How many reactor threads exist at most.
    static size_t max_reactors();

    // Watches fd for reading; the id names the registration. The watch must
    // outlive it (until remove returns, or until its own callback removed it).
    uint64_t add(int fd, ReactorWatch* w);
    // Ends a registration; safe from the watch's own callback. From another
    // thread it returns once no callback of the watch runs.
    void remove(uint64_t id);

    // Runs fn on the reactor's thread after ms (steady clock); 0 on failure.
    uint64_t add_timer(uint64_t ms, std::function<void()> fn);
    // After this returns the timer's callback neither runs nor will run
    // (unless called from that callback itself). True when it had not fired.
    bool cancel_timer(uint64_t id);

    bool on_reactor_thread() const;

    struct Impl;
    explicit Reactor(Impl* d) : d_(d) {}

private:
    Impl* d_;
};

} // namespace ztnet
