// A small event object: mutex, condition and a signalled flag, resetting
// itself after a successful wait unless it is a manual-reset event.
#pragma once
#include <pthread.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sl_event {
    pthread_cond_t cond;
    pthread_mutex_t mutex;
    bool signaled;
    bool manual_reset;
} sl_event;

#define SL_EVENT_INFINITE 0xFFFFFFFFu

int sl_event_init(sl_event* ev, bool manual_reset, bool initial_state);
// Signals first when not signalled, so a late waiter cannot hang on freed memory.
void sl_event_destroy(sl_event* ev);
void sl_event_set(sl_event* ev);
void sl_event_reset(sl_event* ev);
// 1 signalled, 0 time-out or error. 0 ms polls; SL_EVENT_INFINITE waits without limit.
int sl_event_wait(sl_event* ev, unsigned ms);

#ifdef __cplusplus
}
#endif
