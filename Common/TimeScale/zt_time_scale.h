// Test hook for long timers, the one reader of ZT_TIME_SCALE for the three
// SDKs and the client: a divisor (at least 1, read once per process) that
// shortens time-outs, heartbeat periods, retry waits and idle timers, so
// tests of losses and time-outs need not wait them out for real. Unset, or a
// value below 1 or not a number, means 1: every timer runs as specified.
#pragma once
#include <chrono>

namespace zt {

// The divisor, at least 1.
double time_scale();

// A duration of ms milliseconds as it should be waited: ms divided by the
// divisor, at least 1 ms unless ms is 0 or less.
long long scaled_ms(long long ms);

inline std::chrono::milliseconds scaled(std::chrono::milliseconds d)
{
    return std::chrono::milliseconds(scaled_ms(d.count()));
}

} // namespace zt
