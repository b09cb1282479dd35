// The SDK's tasks and event objects. Every long-running piece of the SDK runs
// as a task of the process-wide pool the player SDK keeps, and waits on the
// player's event objects; this is the one place that knows how to reach them.
#pragma once
#include "Base/sl_event.h"

#include <cstdint>

namespace ztnet {

// Hands fn(arg) to the task pool; 0 when accepted, -1 when it could not run.
int task_add(void (*fn)(void*), void* arg);

// A waitable flag over sl_event: manual reset stays set until reset(),
// automatic reset is cleared by the wait that sees it.
class Event {
public:
    static constexpr uint32_t kInfinite = SL_EVENT_INFINITE;
    explicit Event(bool manual_reset = false, bool initially_set = false)
    {
        sl_event_init(&ev_, manual_reset, initially_set);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // Wakes anybody still waiting so no thread stays blocked on a dying event.
    ~Event() { sl_event_destroy(&ev_); }

    void set() { sl_event_set(&ev_); }
    void reset() { sl_event_reset(&ev_); }
    // 1 when signalled within ms (0 polls, kInfinite waits without limit), else 0.
    int wait(uint32_t ms) { return sl_event_wait(&ev_, ms); }
    bool is_set();

private:
    sl_event ev_;
};

} // namespace ztnet
