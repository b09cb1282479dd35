/*
 * Keeps pending one-shot timers in a vector sorted by due time and fires them from one pool task
 * that loops until told to stop. AddTimer inserts under m_mutex and signals m_wake when the new
 * entry is the earliest, so the loop recomputes its sleep. Removing timers by user does not wake
 * the loop, which sees the changed list at its next wake-up. Destruction clears m_bRunning,
 * signals m_wake and waits for m_stopped.
 */
#include "SysMMTimerMngr.h"

#include <algorithm>

#include "sl_task.h"
#include "zt_clock.h"

CSysMMTimerMngr::CSysMMTimerMngr()
{
    // Auto-reset, yet a set made while the loop is not waiting is kept, so a timer added just
    // before the wait still shortens it.
    sl_event_init(&m_wake, false, false);
    sl_event_init(&m_stopped, true, false);
    m_bRunning = true;
    if (sl_task_add(&CSysMMTimerMngr::TimeLineWorkItem, this) != 0) {
        // No worker: nothing will ever fire, but destruction must not hang.
        m_bRunning = false;
        sl_event_set(&m_stopped);
    }
}

CSysMMTimerMngr::~CSysMMTimerMngr()
{
    StopTimeWorkItem();
    sl_event_wait(&m_stopped, SL_EVENT_INFINITE);
    sl_event_destroy(&m_wake);
    sl_event_destroy(&m_stopped);
}

void CSysMMTimerMngr::StopTimeWorkItem()
{
    if (m_bRunning) {
        m_bRunning = false;
        sl_event_set(&m_wake);
    }
}

void* CSysMMTimerMngr::TimeLineWorkItem(void* self)
{
    static_cast<CSysMMTimerMngr*>(self)->TimeLine();
    return nullptr;
}

void CSysMMTimerMngr::TimeLine()
{
    unsigned wait_ms = SL_EVENT_INFINITE;
    for (;;) {
        sl_event_wait(&m_wake, wait_ms);
        if (!m_bRunning) {
            sl_event_set(&m_stopped);
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        uint64_t now = zt_now_ms();
        wait_ms = SL_EVENT_INFINITE;
        if (m_timers.empty())
            continue;
        // Signed, so an overdue front goes negative and fires at once: due 5000 at now 5010 gives
        // -10, while due 5040 gives 30, the next wait.
        int32_t w = (int32_t)(m_timers.front().due_ms - now);
        // Anything due within 2 ms fires now rather than sleeping that little.
        while (w <= 2) {
            // Copied out because the erase invalidates the front entry.
            Timer t = m_timers.front();
            m_timers.erase(m_timers.begin());
            t.callback(t.user);
            if (m_timers.empty()) {
                w = -1;
                break;
            }
            w = (int32_t)(m_timers.front().due_ms - now);
        }
        wait_ms = m_timers.empty() ? SL_EVENT_INFINITE : (unsigned)w;
    }
}

int CSysMMTimerMngr::AddTimer(uint64_t due_ms, TimerCallback callback, void* user)
{
    bool first;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_timers.begin();
        // Passing equal due times keeps arrival order: adding 20 to 10, 20, 30 lands before 30 and
        // leaves first false.
        while (it != m_timers.end() && it->due_ms <= due_ms)
            ++it;
        first = it == m_timers.begin();
        m_timers.insert(it, Timer{due_ms, callback, user});
    }
    // Behind the first entry the timer line's wait stays as it is: waking
    // it would only recompute the same wait (many live views add one
    // timer per picture, nearly always at the back).
    if (first)
        sl_event_set(&m_wake);
    return 0;
}

void CSysMMTimerMngr::NotifyStopPlay(void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->user == user) {
            it->callback(it->user);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

size_t CSysMMTimerMngr::CancelTimers(void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t before = m_timers.size();
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [user](const Timer& t) { return t.user == user; }),
                   m_timers.end());
    return before - m_timers.size();
}

size_t CSysMMTimerMngr::PendingForTest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timers.size();
}
