#include "util/net_reactor.h"

#include "util/net_task.h"

#include "Base/zt_cpus.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ztnet {

namespace {

uint64_t now_ms()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// ---------------------------------------------------------------- job queue

struct JobQueue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> q;
    size_t running = 0; // workers started and not yet given back to the pool
    size_t idle = 0;    // of those, waiting for a job
};

JobQueue& jobs()
{
    static auto* q = new JobQueue;
    return *q;
}

// A worker stays a while after its last job: a burst of short jobs reuses
// it instead of taking more threads from the pool while it goes idle there.
constexpr auto kWorkerLinger = std::chrono::seconds(2);

void job_worker(void*)
{
    JobQueue& jq = jobs();
    std::unique_lock<std::mutex> lk(jq.m);
    for (;;) {
        if (!jq.q.empty()) {
            std::function<void()> fn = std::move(jq.q.front());
            jq.q.pop_front();
            lk.unlock();
            fn();
            fn = nullptr;
            lk.lock();
            continue;
        }
        ++jq.idle;
        const bool got = jq.cv.wait_for(lk, kWorkerLinger, [&] { return !jq.q.empty(); });
        --jq.idle;
        if (!got) {
            --jq.running;
            return;
        }
    }
}

} // namespace

size_t conn_job_workers()
{
    // Enough for logins to overlap their round trips; a connect to an
    // address that never answers holds one for its 5 s limit.
    static const size_t n = std::min<size_t>(32, std::max<size_t>(8, 2 * zt_usable_cpus()));
    return n;
}

bool post_conn_job(std::function<void()> fn)
{
    // Decided under the queue's lock, a worker started before it is let go:
    // while a job waits some worker runs that will take it (workers leave
    // only an empty queue), so no job waits for a worker that never comes
    // and none is run or given up by another job's post.
    JobQueue& jq = jobs();
    std::function<void()> refused; // freed after the lock: its captures may post
    std::lock_guard<std::mutex> lk(jq.m);
    jq.q.push_back(std::move(fn));
    if (jq.idle >= jq.q.size() || jq.running >= conn_job_workers()) {
        jq.cv.notify_one();
        return true;
    }
    if (task_add(&job_worker, nullptr) == 0) {
        ++jq.running;
        return true;
    }
    if (jq.running > 0)
        return true; // no thread to be had: a busy worker takes it in turn
    // No worker at all and none to be had: the job goes back to its caller.
    refused = std::move(jq.q.back());
    jq.q.pop_back();
    return false;
}

size_t conn_jobs_running()
{
    JobQueue& jq = jobs();
    std::lock_guard<std::mutex> lk(jq.m);
    return jq.running;
}

// ---------------------------------------------------------------- reactor

struct Reactor::Impl {
    int ep = -1;
    int wake = -1;
    std::mutex m;
    std::condition_variable idle;
    std::unordered_map<uint64_t, std::pair<ReactorWatch*, int>> watches; // id -> (watch, fd)
    std::map<std::pair<uint64_t, uint64_t>, std::function<void()>> timers; // (due, id)
    std::unordered_map<uint64_t, uint64_t> timer_due;
    uint64_t next_id = 1;
    uint64_t running_watch = 0;
    uint64_t running_timer = 0;
    std::atomic<std::thread::id> thread{};

    void poke()
    {
        uint64_t one = 1;
        ssize_t r = ::write(wake, &one, sizeof one);
        (void)r;
    }
    void loop();
};

void Reactor::Impl::loop()
{
    thread = std::this_thread::get_id();
    epoll_event evs[64];
    for (;;) {
        int timeout = -1;
        {
            std::lock_guard<std::mutex> lk(m);
            if (!timers.empty()) {
                const uint64_t due = timers.begin()->first.first, now = now_ms();
                timeout = due <= now ? 0 : int(std::min<uint64_t>(due - now, 60000));
            }
        }
        int n = ::epoll_wait(ep, evs, 64, timeout);
        for (int i = 0; i < n; ++i) {
            const uint64_t id = evs[i].data.u64;
            if (id == 0) {
                uint64_t v;
                ssize_t r = ::read(wake, &v, sizeof v);
                (void)r;
                continue;
            }
            ReactorWatch* w;
            {
                std::lock_guard<std::mutex> lk(m);
                auto it = watches.find(id);
                if (it == watches.end())
                    continue; // removed by an earlier event of this batch
                w = it->second.first;
                running_watch = id;
            }
            w->on_readable();
            {
                std::lock_guard<std::mutex> lk(m);
                running_watch = 0;
            }
            idle.notify_all();
        }
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard<std::mutex> lk(m);
                if (timers.empty() || timers.begin()->first.first > now_ms())
                    break;
                auto it = timers.begin();
                running_timer = it->first.second;
                timer_due.erase(it->first.second);
                fn = std::move(it->second);
                timers.erase(it);
            }
            fn();
            fn = nullptr;
            {
                std::lock_guard<std::mutex> lk(m);
                running_timer = 0;
            }
            idle.notify_all();
        }
    }
}

namespace {

void reactor_main(void* p) { static_cast<Reactor::Impl*>(p)->loop(); }

struct Reactors {
    std::mutex m;
    std::vector<Reactor*> all;
    size_t next = 0;
};

Reactors& reactors()
{
    static auto* r = new Reactors;
    return *r;
}

Reactor* make_reactor()
{
    auto* d = new Reactor::Impl;
    d->ep = ::epoll_create1(EPOLL_CLOEXEC);
    d->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d->ep < 0 || d->wake < 0) {
        if (d->ep >= 0)
            ::close(d->ep);
        if (d->wake >= 0)
            ::close(d->wake);
        delete d;
        return nullptr;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;
    ::epoll_ctl(d->ep, EPOLL_CTL_ADD, d->wake, &ev);
    // The loop holds one worker of the SDK pool for the life of the process.
    if (task_add(&reactor_main, d) != 0) {
        ::close(d->ep);
        ::close(d->wake);
        delete d;
        return nullptr;
    }
    return new Reactor(d);
}

} // namespace

size_t Reactor::max_reactors()
{
    static const size_t n = std::min<size_t>(4, std::max<size_t>(1, zt_usable_cpus() / 4));
    return n;
}

Reactor& Reactor::pick()
{
    Reactors& rs = reactors();
    std::lock_guard<std::mutex> lk(rs.m);
    if (rs.all.size() < max_reactors() && rs.next >= rs.all.size()) {
        if (Reactor* r = make_reactor())
            rs.all.push_back(r);
    }
    if (rs.all.empty()) {
        // Without a reactor nothing can work; keep trying until one starts.
        while (rs.all.empty()) {
            if (Reactor* r = make_reactor())
                rs.all.push_back(r);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    Reactor* r = rs.all[rs.next % rs.all.size()];
    rs.next = (rs.next + 1) % max_reactors();
    return *r;
}

bool Reactor::on_reactor_thread() const { return d_->thread.load() == std::this_thread::get_id(); }

uint64_t Reactor::add(int fd, ReactorWatch* w)
{
    std::lock_guard<std::mutex> lk(d_->m);
    const uint64_t id = d_->next_id++;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.u64 = id;
    if (::epoll_ctl(d_->ep, EPOLL_CTL_ADD, fd, &ev) != 0)
        return 0;
    d_->watches.emplace(id, std::make_pair(w, fd));
    return id;
}

void Reactor::remove(uint64_t id)
{
    if (!id)
        return;
    std::unique_lock<std::mutex> lk(d_->m);
    auto it = d_->watches.find(id);
    if (it != d_->watches.end()) {
        ::epoll_ctl(d_->ep, EPOLL_CTL_DEL, it->second.second, nullptr);
        d_->watches.erase(it);
    }
    if (!on_reactor_thread())
        d_->idle.wait(lk, [&] { return d_->running_watch != id; });
}

uint64_t Reactor::add_timer(uint64_t ms, std::function<void()> fn)
{
    bool first;
    uint64_t id;
    {
        std::lock_guard<std::mutex> lk(d_->m);
        id = d_->next_id++;
        const uint64_t due = now_ms() + ms;
        first = d_->timers.empty() || due < d_->timers.begin()->first.first;
        d_->timers.emplace(std::make_pair(due, id), std::move(fn));
        d_->timer_due.emplace(id, due);
    }
    if (first && !on_reactor_thread())
        d_->poke();
    return id;
}

bool Reactor::cancel_timer(uint64_t id)
{
    if (!id)
        return false;
    std::unique_lock<std::mutex> lk(d_->m);
    auto it = d_->timer_due.find(id);
    if (it != d_->timer_due.end()) {
        d_->timers.erase(std::make_pair(it->second, id));
        d_->timer_due.erase(it);
        return true;
    }
    if (!on_reactor_thread())
        d_->idle.wait(lk, [&] { return d_->running_timer != id; });
    return false;
}

} // namespace ztnet
