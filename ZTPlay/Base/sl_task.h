// The process-wide task pool shared by the player and network SDKs.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef void* (*sl_task_fn)(void* user);

// Hands the task to the most recently idled worker, or starts a new detached
// worker thread (2 MiB stack). 0 when handed over, -1 when no memory or no
// thread could be had. Callable from any thread, tasks included.
int sl_task_add(sl_task_fn fn, void* user);

// Ends the workers idle now and returns once their threads are gone, thread
// data and all, so none is still ending when the process's exit-time clean-up
// runs. Workers busy with a task are left to it. Returns how many ended; the
// pool starts workers again for later tasks.
int sl_task_end_idle(void);

#ifdef __cplusplus
}

namespace sl_task_debug {
// How long an idle worker waits for work before it ends (30 s by default).
// Tests shorten it; it applies to waits that begin after the call.
void set_idle_timeout_ms(unsigned ms);
// Worker threads started since the process began, and those alive now.
unsigned long threads_started();
unsigned long threads_alive();
unsigned long threads_idle();
// While on, every task is refused as when no thread can be had.
void refuse_tasks(bool on);
}
#endif
