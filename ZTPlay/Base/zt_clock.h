// Wall-clock time in the units the frame heads and the timer line use.
#pragma once
#include <cstdint>
#include <sys/time.h>

inline uint64_t zt_now_us()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (uint64_t)tv.tv_sec * 1000000u + (uint64_t)tv.tv_usec;
}
inline uint64_t zt_now_ms()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (uint64_t)tv.tv_sec * 1000u + (uint64_t)tv.tv_usec / 1000u;
}
