// The monotonic clock the SDK's waits and deadlines are measured on (never
// the wall clock, which an operator or time sync may move).
#pragma once
#include <chrono>
#include <cstdint>

namespace ztnet {

inline int64_t steady_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace ztnet
