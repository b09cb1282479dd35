#include "zt_decode_gate.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include <sched.h>

namespace zt_decode_gate {
namespace {

struct Waiter {
    std::condition_variable cond;
    bool admitted = false;
};

std::mutex g_mutex;
std::deque<Waiter*> g_queue; // in arrival order
size_t g_inside = 0;
size_t g_limit = 0; // 0 until first used

size_t cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? size_t(n) : 1;
}

size_t limitWithoutLock()
{
    if (g_limit == 0)
        g_limit = cores();
    return g_limit;
}

} // namespace

void enter()
{
    std::unique_lock<std::mutex> lk(g_mutex);
    if (g_queue.empty() && g_inside < limitWithoutLock()) {
        ++g_inside;
        return;
    }
    Waiter w;
    g_queue.push_back(&w);
    w.cond.wait(lk, [&w] { return w.admitted; });
}

void leave()
{
    std::unique_lock<std::mutex> lk(g_mutex);
    if (!g_queue.empty() && g_inside <= limitWithoutLock()) {
        // The turn goes to the first waiter: g_inside stays as it is.
        Waiter* w = g_queue.front();
        g_queue.pop_front();
        w->admitted = true;
        w->cond.notify_one(); // under the lock: w lives on the waiter's stack
        return;
    }
    --g_inside;
}

size_t limit()
{
    std::lock_guard<std::mutex> lk(g_mutex);
    return limitWithoutLock();
}

void set_limit_for_test(size_t n)
{
    std::lock_guard<std::mutex> lk(g_mutex);
    g_limit = n ? n : cores();
    // A raised limit lets waiters in at once.
    while (!g_queue.empty() && g_inside < g_limit) {
        Waiter* w = g_queue.front();
        g_queue.pop_front();
        ++g_inside;
        w->admitted = true;
        w->cond.notify_one();
    }
}

size_t inside_for_test()
{
    std::lock_guard<std::mutex> lk(g_mutex);
    return g_inside;
}

size_t waiting_for_test()
{
    std::lock_guard<std::mutex> lk(g_mutex);
    return g_queue.size();
}

} // namespace zt_decode_gate
