// Test hook for the SDK's long timers. ZT_TIME_SCALE in the environment (a
// factor above 0 and at most 1, read once per process) shortens every
// time-out, heartbeat period and retry wait of the network SDK by that
// factor, so tests of losses and time-outs need not wait them out for real.
// Without it (or with a value outside (0, 1]) every timer runs as specified.
#pragma once
#include <chrono>
#include <cstdlib>

namespace zt {

inline double time_scale()
{
    static const double scale = [] {
        const char* s = std::getenv("ZT_TIME_SCALE");
        double v = s ? std::atof(s) : 1.0;
        return v > 0.0 && v <= 1.0 ? v : 1.0;
    }();
    return scale;
}

// A duration of ms milliseconds as the SDK should wait it; at least 1 ms
// unless ms is 0.
inline long long scaled_ms(long long ms)
{
    if (ms <= 0)
        return ms;
    long long v = static_cast<long long>(static_cast<double>(ms) * time_scale());
    return v < 1 ? 1 : v;
}

inline std::chrono::milliseconds scaled(std::chrono::milliseconds d)
{
    return std::chrono::milliseconds(scaled_ms(d.count()));
}

} // namespace zt
