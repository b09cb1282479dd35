/*
 * Builds a waitable flag from a mutex and a condition variable. The flag, not the wake-up, carries
 * the signal, so a set with nobody waiting is kept for the next wait.
 */
#include "sl_event.h"

#include <cerrno>
#include <sys/time.h>

extern "C" int sl_event_init(sl_event* ev, bool manual_reset, bool initial_state)
{
    pthread_mutex_init(&ev->mutex, nullptr);
    ev->signaled = initial_state;
    ev->manual_reset = manual_reset;
    return pthread_cond_init(&ev->cond, nullptr);
}

extern "C" void sl_event_destroy(sl_event* ev)
{
    pthread_mutex_lock(&ev->mutex);
    bool was = ev->signaled;
    pthread_mutex_unlock(&ev->mutex);
    if (!was)
        sl_event_set(ev);
    pthread_cond_destroy(&ev->cond);
    pthread_mutex_destroy(&ev->mutex);
}

extern "C" void sl_event_set(sl_event* ev)
{
    pthread_mutex_lock(&ev->mutex);
    ev->signaled = true;
    // A manual-reset flag stays up for every waiter; an auto-reset one is consumed by a single
    // waiter, so waking one is enough.
    if (ev->manual_reset)
        pthread_cond_broadcast(&ev->cond);
    else
        pthread_cond_signal(&ev->cond);
    pthread_mutex_unlock(&ev->mutex);
}

extern "C" void sl_event_reset(sl_event* ev)
{
    pthread_mutex_lock(&ev->mutex);
    ev->signaled = false;
    pthread_mutex_unlock(&ev->mutex);
}

extern "C" int sl_event_wait(sl_event* ev, unsigned ms)
{
    pthread_mutex_lock(&ev->mutex);
    bool failed = false;
    if (ms == SL_EVENT_INFINITE) {
        while (!ev->signaled) {
            if (pthread_cond_wait(&ev->cond, &ev->mutex) != 0) {
                failed = true;
                break;
            }
        }
    } else if (ms != 0 && !ev->signaled) {
        struct timeval now;
        gettimeofday(&now, nullptr);
        // Carries fractions over a second: 1500 ms from .700000 s gives 1200000 us here, so the
        // deadline is 2 s on at .200 s.
        long long us = (long long)(ms % 1000) * 1000 + now.tv_usec;
        struct timespec deadline;
        deadline.tv_sec = now.tv_sec + ms / 1000 + us / 1000000;
        deadline.tv_nsec = (us / 1000 % 1000) * 1000000;
        // The deadline is absolute, so waking without a signal and looping does not lengthen the
        // wait.
        while (!ev->signaled) {
            int rc = pthread_cond_timedwait(&ev->cond, &ev->mutex, &deadline);
            if (rc != 0 && rc != EINTR) {
                failed = true;
                break;
            }
        }
    }
    int result = 0;
    // A zero wait comes straight here and only reads the flag.
    if (!failed && ev->signaled) {
        result = 1;
        if (!ev->manual_reset)
            ev->signaled = false;
    }
    pthread_mutex_unlock(&ev->mutex);
    return result;
}
