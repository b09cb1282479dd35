/*
 * Reads the time through an atomic function pointer, loaded once per call so that a concurrent
 * swap cannot fall between test and call.
 */
#include "Video/fisheye/fish_clock.h"

#include <atomic>

namespace {
std::atomic<FishClockFn> g_clock{nullptr};
}

void fish_now(timeval* now)
{
    FishClockFn fn = g_clock.load();
    if (fn)
        fn(now);
    else
        gettimeofday(now, nullptr);
}

void fish_set_clock(FishClockFn fn) { g_clock.store(fn); }

double fish_seconds(const timeval& a, const timeval& b)
{
    // The microsecond part may be negative: from 1.9 s to 3.1 s gives 2 - 0.8 = 1.2.
    return double(b.tv_sec - a.tv_sec) + double(b.tv_usec - a.tv_usec) / 1e6;
}
