// The one clock of the fisheye engine: layout switches, presses and frames
// read the time here, so tests can replace it and run the outline time-out,
// the scan pause and the transitions without waiting.
#pragma once

#include <sys/time.h>

typedef void (*FishClockFn)(timeval* now);

void fish_now(timeval* now);
// Replaces the clock for every engine of the process; null returns to
// gettimeofday. Tests only.
void fish_set_clock(FishClockFn fn);
// Seconds from a to b, microsecond resolution.
double fish_seconds(const timeval& a, const timeval& b);
