// The network SDK's DateTime of a time in UTC microseconds (whole seconds).
#pragma once

#include <cstdint>
#include <ctime>

#include "ZTNet.h"

namespace zt_test {

inline DateTime date_time_of(uint64_t us)
{
    time_t s = time_t(us / 1000000ull);
    std::tm tm{};
    gmtime_r(&s, &tm);
    DateTime d{};
    d.year = uint16_t(tm.tm_year + 1900);
    d.month = uint8_t(tm.tm_mon + 1);
    d.day = uint8_t(tm.tm_mday);
    d.hour = uint8_t(tm.tm_hour);
    d.minute = uint8_t(tm.tm_min);
    d.second = uint8_t(tm.tm_sec);
    return d;
}

} // namespace zt_test
