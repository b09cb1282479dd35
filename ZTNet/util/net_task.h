// The SDK's tasks and event objects. Every long-running piece of the SDK runs
// as a task of the process-wide pool the player SDK keeps; this is the one
// place that knows how to reach it.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ztnet {

// Hands fn(arg) to the task pool; 0 when accepted, -1 when it could not run.
int task_add(void (*fn)(void*), void* arg);

// A waitable flag: manual reset stays set until reset(), automatic reset is
// cleared by the wait that sees it.
class Event {
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;
    explicit Event(bool manual_reset = false, bool initially_set = false)
        : manual_(manual_reset), set_(initially_set) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // Wakes anybody still waiting so no thread stays blocked on a dying event.
    ~Event() { set(); }

    void set();
    void reset();
    // 1 when signalled within ms (0 polls, kInfinite waits without limit), else 0.
    int wait(uint32_t ms);
    bool is_set();

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool manual_;
    bool set_;
};

} // namespace ztnet
