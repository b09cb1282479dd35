// The player's timer line: one pooled worker that fires one-shot timers in
// due order. Render passes are paced with it.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Singleton.h"
#include "sl_event.h"

class CSysMMTimerMngr {
public:
    typedef int (*TimerCallback)(void* user);

    CSysMMTimerMngr();
    ~CSysMMTimerMngr();

    // due_ms: milliseconds since the epoch. Timers with equal due times fire
    // in the order they were added. Callbacks run on the timer line with the
    // timer mutex held: they must be short and must not add or cancel timers.
    int AddTimer(uint64_t due_ms, TimerCallback callback, void* user);
    // Fires, on the caller's thread, and removes every pending timer of user.
    void NotifyStopPlay(void* user);
    // Removes every pending timer of user without firing it; how many went.
    size_t CancelTimers(void* user);
    void StopTimeWorkItem();

    size_t PendingForTest();

private:
    struct Timer {
        uint64_t due_ms;
        TimerCallback callback;
        void* user;
    };
    static void* TimeLineWorkItem(void* self);
    void TimeLine();

    // Read by the timer line's worker, cleared by the destructor's thread.
    std::atomic<bool> m_bRunning{true};
    sl_event m_wake;
    sl_event m_stopped;
    std::mutex m_mutex;
    std::vector<Timer> m_timers;
};

inline CSysMMTimerMngr* zt_timer_line() { return Singleton<CSysMMTimerMngr>::instance(); }
