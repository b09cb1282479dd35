#include "zt_decode_gate.h"
#include "zt_cpus.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace zt_decode_gate {
namespace {

struct Waiter {
    std::condition_variable cond;
    int64_t key = 0;  // the account's time when it came
    uint64_t seq = 0; // arrival order
    bool admitted = false;
};

std::mutex g_mutex;
std::vector<Waiter*> g_waiting;
size_t g_inside = 0;
size_t g_limit = 0;  // 0 until first used
int64_t g_floor = 0; // the least time of the decoders last let in
uint64_t g_seq = 0;

size_t limitWithoutLock()
{
    if (g_limit == 0)
        g_limit = zt_usable_cpus();
    return g_limit;
}

// The first waiter to let in, taken off the list; g_inside is the caller's.
Waiter* takeNextWithoutLock()
{
    auto it = std::min_element(g_waiting.begin(), g_waiting.end(), [](const Waiter* a, const Waiter* b) {
        return a->key != b->key ? a->key < b->key : a->seq < b->seq;
    });
    Waiter* w = *it;
    g_waiting.erase(it);
    g_floor = std::max(g_floor, w->key);
    return w;
}

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void enter(Account& account)
{
    std::unique_lock<std::mutex> lk(g_mutex);
    // A stream back from idle starts level with the others.
    account.used_ns = std::max(account.used_ns, g_floor);
    if (g_waiting.empty() && g_inside < limitWithoutLock()) {
        ++g_inside;
        return;
    }
    Waiter w;
    w.key = account.used_ns;
    w.seq = g_seq++;
    g_waiting.push_back(&w);
    w.cond.wait(lk, [&w] { return w.admitted; });
}

void leave(Account& account, int64_t used_ns)
{
    std::unique_lock<std::mutex> lk(g_mutex);
    account.used_ns += std::max<int64_t>(used_ns, 0);
    if (!g_waiting.empty() && g_inside <= limitWithoutLock()) {
        // The turn goes straight to the next waiter: g_inside stays.
        Waiter* w = takeNextWithoutLock();
        w->admitted = true;
        w->cond.notify_one(); // under the lock: w lives on the waiter's stack
        return;
    }
    --g_inside;
}

Pass::Pass(Account& account) : m_account(account)
{
    enter(m_account);
    m_startNs = nowNs();
}

Pass::~Pass()
{
    leave(m_account, nowNs() - m_startNs);
}

size_t limit()
{
    std::lock_guard<std::mutex> lk(g_mutex);
    return limitWithoutLock();
}

void set_limit_for_test(size_t n)
{
    std::lock_guard<std::mutex> lk(g_mutex);
    g_limit = n ? n : zt_usable_cpus();
    // A raised limit lets waiters in at once.
    while (!g_waiting.empty() && g_inside < g_limit) {
        Waiter* w = takeNextWithoutLock();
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
    return g_waiting.size();
}

} // namespace zt_decode_gate
